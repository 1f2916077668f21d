#pragma once

#include <filesystem>

// Asks the user for a file name: the window's open and save dialogs, or a
// scripted answer.
class FileNamePrompt {
public:
    virtual ~FileNamePrompt() = default;
    // True when a file was chosen, false when the user cancelled.
    virtual bool Execute() = 0;
    // The name chosen, in the platform's bytes.
    virtual std::filesystem::path FileName() const = 0;
};
