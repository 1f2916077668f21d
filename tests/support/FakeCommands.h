#pragma once

#include "commands/FileNamePrompt.h"
#include "commands/LineList.h"

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Stand-ins for the window's list boxes and dialogs (a dialog that always
// gives one name is GivenFileName, beside FileNamePrompt), for every test and
// benchmark that drives the commands without a window. No GoogleTest here, so
// benchmarks can use them too.
namespace testing_support {

// A list box: keeps its lines; Clear empties it, as the window's does.
class RecordedLines : public LineList {
public:
    void Clear() override {
        lines.clear();
        reasons.clear();
        ++clears;
    }
    void AddItem(const std::string& line) override {
        lines.push_back(line);
        reasons.emplace_back();
    }
    void AddItemWithReason(const std::string& line, const std::string& reason) override {
        lines.push_back(line);
        reasons.push_back(reason);
    }

    std::vector<std::string> lines;
    // Beside each line: the reason it came with, or "".
    std::vector<std::string> reasons;
    int clears = 0;
};

// A dialog answered from a script: each Execute takes the next answer, a file
// name or std::nullopt for Cancel. A dialog shown with no answer left is
// cancelled and counted in `unanswered`, which a test should find 0.
class ScriptedPrompt : public FileNamePrompt {
public:
    void Answer(std::optional<std::filesystem::path> answer) {
        answers_.push_back(std::move(answer));
    }
    bool Execute() override {
        ++shown;
        if (answers_.empty()) {
            ++unanswered;
            return false;
        }
        std::optional<std::filesystem::path> answer = std::move(answers_.front());
        answers_.pop_front();
        if (!answer)
            return false;
        name_ = std::move(*answer);
        return true;
    }
    std::filesystem::path FileName() const override { return name_; }

    int shown = 0;
    int unanswered = 0;

private:
    std::deque<std::optional<std::filesystem::path>> answers_;
    std::filesystem::path name_;
};

} // namespace testing_support
