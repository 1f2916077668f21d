#pragma once

#include "vcl/Vcl.h"

#include <filesystem>

class EntryTable;
class FileNamePrompt;
namespace text {
class Encoding;
}

using vcl::TAction;
using vcl::TActionList;
using vcl::TButton;
using vcl::TComponent;
using vcl::TForm;
using vcl::TLabel;
using vcl::TListBox;
using vcl::TMainMenu;
using vcl::TMemo;
using vcl::TMenuItem;
using vcl::TObject;
using vcl::TOpenDialog;
using vcl::TSaveDialog;

// The main window. Its controls, menu, actions and dialogs are laid out in
// Unit1Form.cpp; the handlers below are its only behaviour.
class TForm1 : public TForm {
public:
    TMemo* Memo1;
    TListBox* LBKeys;
    TMainMenu* MainMenu1;
    TActionList* ActionList1;
    TOpenDialog* OpenDialog1;
    TSaveDialog* SaveDialog1;
    TAction* ALoadRes;
    TAction* ASaveRes;
    TMenuItem* File1;
    TMenuItem* LoadTxtResource1;
    TMenuItem* SaveTxtresource1;
    TAction* AExit;
    TMenuItem* Exit1;
    TListBox* LBLog;
    TAction* AClear;
    TMenuItem* N1;
    TMenuItem* N2;
    TMenuItem* ClearData1;
    TButton* Button1;
    TButton* Button2;
    TMemo* Memo2;
    TLabel* Label1;
    TLabel* Label2;
    TAction* ALoadAndMerge;
    TMenuItem* LoadAndMergeResource1;

    void AExitExecute(TObject* Sender);
    void ALoadResExecute(TObject* Sender);
    void ASaveResExecute(TObject* Sender);
    void AClearExecute(TObject* Sender);
    void LBKeysClick(TObject* Sender);
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void ALoadAndMergeExecute(TObject* Sender);

    // Load of a file named on the command line: what ALoadResExecute does,
    // with `fileName` as the open dialog's answer, which the dialog then
    // offers the next time it opens.
    void LoadFile(const std::filesystem::path& fileName);

    explicit TForm1(TComponent* Owner);

private:
    // The Load command on the file the prompt gives, after the Clear; the
    // table then takes the file's encoding.
    void LoadChosen(FileNamePrompt& prompt);
};

extern TForm1* Form1;

namespace Unit1 {
// The one entry table of the program. It has static storage: it exists
// before the application object and outlives the window.
EntryTable& Table();
// The encoding the table's bytes are shown and typed in.
const text::Encoding& TableEncoding();
} // namespace Unit1
