#pragma once

#include <filesystem>
#include <utility>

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

// A prompt that is never shown: the name was given before (on a command
// line, say), and it is always the answer.
class GivenFileName final : public FileNamePrompt {
public:
    explicit GivenFileName(std::filesystem::path name) : name_(std::move(name)) {}
    bool Execute() override { return true; }
    std::filesystem::path FileName() const override { return name_; }

private:
    std::filesystem::path name_;
};
