#pragma once

#include "commands/FileNamePrompt.h"
#include "commands/LineList.h"
#include "vcl/Vcl.h"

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

} // namespace ui
