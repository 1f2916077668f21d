#pragma once

#include <QString>

// Asks the user for a file name: the window's open and save dialogs, or a
// scripted answer.
class FileNamePrompt {
public:
    virtual ~FileNamePrompt() = default;
    // True when a file was chosen, false when the user cancelled.
    virtual bool Execute() = 0;
    // The name chosen, as the platform gives it.
    virtual QString FileName() const = 0;
};
