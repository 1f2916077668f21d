#include "ui/Unit1.h"

#include "commands/Commands.h"
#include "table/EntryTable.h"
#include "ui/Adapters.h"
#include "ui/Unit1Form.h"

#include <QFile>

#include <utility>

namespace {
// Static storage: constructed before main() creates the application object,
// destroyed after it has destroyed the window.
EntryTable table;
} // namespace

EntryTable& Unit1::Table() {
    return table;
}

TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {
    ReadForm1(*this);
}

void TForm1::AExitExecute(TObject*) {
    vcl::Application->Terminate();
}

void TForm1::ALoadResExecute(TObject*) {
    AClear->Execute();
    ui::ListBoxLines keys(*LBKeys), log(*LBLog);
    ui::DialogPrompt dialog(*OpenDialog1);
    commands::Load(table, keys, log, dialog);
}

void TForm1::LoadFile(const std::filesystem::path& fileName) {
    AClear->Execute();
    OpenDialog1->SetFileName(QFile::decodeName(fileName.c_str()));
    ui::ListBoxLines keys(*LBKeys), log(*LBLog);
    GivenFileName given(fileName);
    commands::Load(table, keys, log, given);
}

void TForm1::ASaveResExecute(TObject*) {
    ui::ListBoxLines log(*LBLog);
    ui::DialogPrompt dialog(*SaveDialog1);
    commands::Save(table, log, dialog);
}

void TForm1::AClearExecute(TObject*) {
    ui::ListBoxLines keys(*LBKeys), log(*LBLog);
    commands::Clear(table, keys, log);
}

void TForm1::LBKeysClick(TObject*) {
    const int n = LBKeys->ItemIndex();
    if (table.IsFilled(n)) {
        Memo1->SetText(table.Values()[n]);
        Memo2->SetText(table.OrigValues()[n]);
    } else {
        Memo1->SetText("???");
        Memo2->SetText("???");
    }
}

void TForm1::Button1Click(TObject*) {
    const int n = LBKeys->ItemIndex();
    // A value too large to edit shows only its beginning: storing that would
    // cut the value.
    if (table.IsFilled(n) && !Memo1->Cut())
        table.Replace(n, Memo1->Text());
}

void TForm1::Button2Click(TObject*) {
    const int n = LBKeys->ItemIndex();
    if (table.IsFilled(n))
        table.Revert(n);
}

void TForm1::ALoadAndMergeExecute(TObject*) {
    ui::ListBoxLines keys(*LBKeys), log(*LBLog);
    ui::DialogPrompt dialog(*OpenDialog1);
    commands::LoadAndMerge(table, keys, log, dialog);
}
