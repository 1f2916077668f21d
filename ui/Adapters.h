#pragma once

#include "commands/FileNamePrompt.h"
#include "commands/LineList.h"
#include "vcl/Vcl.h"

#include <QApplication>
#include <QFile>

// What the commands need, made of the window's own controls.
namespace ui {

class ListBoxLines final : public LineList {
public:
    explicit ListBoxLines(vcl::TListBox& list) : list_(list) {}
    void Clear() override { list_.Clear(); }
    void AddItem(const std::string& line) override { list_.AddItem(line); }
    void AddItemWithReason(const std::string& line, const std::string& reason) override {
        list_.AddItem(line, reason);
    }
    void AddFileLine(const std::string& line, const std::string& reason) override {
        list_.AddSystemTextItem(line, reason);
    }

private:
    vcl::TListBox& list_;
};

class DialogPrompt final : public FileNamePrompt {
public:
    explicit DialogPrompt(vcl::TOpenDialog& dialog) : dialog_(dialog) {}
    bool Execute() override { return dialog_.Execute(); }
    // The platform's bytes of the name, so the log names exactly the file
    // the dialog returned.
    std::filesystem::path FileName() const override {
        return QFile::encodeName(dialog_.FileName()).toStdString();
    }

private:
    vcl::TOpenDialog& dialog_;
};

// A command of the File menu, from its start to its end. The wait cursor
// shows from the moment the command has its file to its end (over a file
// dialog the user needs the usual pointer); the log then shows its last
// line, which says how the command ended, wherever the log was scrolled.
class FileCommand {
public:
    explicit FileCommand(vcl::TListBox& log) : log_(log) {}
    FileCommand(const FileCommand&) = delete;
    FileCommand& operator=(const FileCommand&) = delete;
    ~FileCommand() {
        log_.MakeVisible(log_.Count() - 1);
        if (waiting_)
            QApplication::restoreOverrideCursor();
    }
    // The command is at work: nothing will be handled until it ends.
    void Wait() {
        if (waiting_)
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        waiting_ = true;
    }

private:
    vcl::TListBox& log_;
    bool waiting_ = false;
};

// A prompt whose answer starts the work of `command`.
class WaitOnceChosen final : public FileNamePrompt {
public:
    WaitOnceChosen(FileNamePrompt& prompt, FileCommand& command)
        : prompt_(prompt), command_(command) {}
    bool Execute() override {
        if (!prompt_.Execute())
            return false;
        command_.Wait();
        return true;
    }
    std::filesystem::path FileName() const override { return prompt_.FileName(); }

private:
    FileNamePrompt& prompt_;
    FileCommand& command_;
};

} // namespace ui
