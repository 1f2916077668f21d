#include "ui/Unit1.h"

#include "commands/Commands.h"
#include "table/EntryTable.h"
#include "text/Encoding.h"
#include "ui/Adapters.h"
#include "ui/Unit1Form.h"

#include <QFile>

#include <optional>

namespace {
// Static storage: constructed before main() creates the application object,
// destroyed after it has destroyed the window.
EntryTable table;
// The table's encoding: decided by the file it came from, UTF-8 when emptied.
const text::Encoding* tableEncoding = &text::Encoding::Utf8();

// The table takes `encoding`, and the key list, the log and the memos show
// its bytes in it. Load and merge change it only after the last record: the
// lists make an item's text when they paint it, and nothing paints before
// the handler returns, so nothing of the file is ever shown in another
// encoding.
void ShowTableAs(TForm1& form, const text::Encoding& encoding) {
    tableEncoding = &encoding;
    form.LBKeys->SetEncoding(encoding);
    form.LBLog->SetEncoding(encoding);
    form.Memo1->SetEncoding(encoding);
    form.Memo2->SetEncoding(encoding);
}

// Whether the command read the file chosen (in whole or in part).
bool FileWasRead(const commands::Outcome& read) {
    return read.status != commands::Outcome::Status::Cancelled &&
           read.status != commands::Outcome::Status::CannotOpen;
}

// The encoding a file read alone is shown in: UTF-8 when it is, else the
// code page of the user's locale.
const text::Encoding& EncodingOfFile(const commands::Outcome& read) {
    return read.ReadNonUtf8() ? text::Encoding::ForUserLocale() : text::Encoding::Utf8();
}

// After a file was read into an empty table: the table takes the file's
// encoding, and the user is told when it is not UTF-8.
void TakeEncodingOf(TForm1& form, const commands::Outcome& read, LineList& log) {
    if (!FileWasRead(read))
        return;
    const text::Encoding& encoding = EncodingOfFile(read);
    ShowTableAs(form, encoding);
    if (!encoding.IsUtf8())
        log.AddItem("Shown as " + encoding.Name() + ": the file is not UTF-8");
}
} // namespace

EntryTable& Unit1::Table() {
    return table;
}

const text::Encoding& Unit1::TableEncoding() {
    return *tableEncoding;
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
    ui::DialogPrompt dialog(*OpenDialog1);
    LoadChosen(dialog);
}

void TForm1::LoadFile(const std::filesystem::path& fileName) {
    AClear->Execute();
    OpenDialog1->SetFileName(QFile::decodeName(fileName.c_str()));
    GivenFileName given(fileName);
    LoadChosen(given);
}

void TForm1::LoadChosen(FileNamePrompt& prompt) {
    ui::FileCommand command(*LBLog);
    ui::WaitOnceChosen chosen(prompt, command);
    ui::ListBoxLines keys(*LBKeys), log(*LBLog);
    TakeEncodingOf(*this, commands::Load(table, keys, log, chosen), log);
}

void TForm1::ASaveResExecute(TObject*) {
    ui::FileCommand command(*LBLog);
    ui::DialogPrompt dialog(*SaveDialog1);
    ui::WaitOnceChosen chosen(dialog, command);
    ui::ListBoxLines log(*LBLog);
    commands::Save(table, log, chosen);
}

void TForm1::AClearExecute(TObject*) {
    ui::FileCommand command(*LBLog);
    command.Wait();
    ui::ListBoxLines keys(*LBKeys), log(*LBLog);
    commands::Clear(table, keys, log);
    ShowTableAs(*this, text::Encoding::Utf8());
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
    if (!table.IsFilled(n))
        return;
    // A value too large to edit shows only its beginning: storing that would
    // cut the value.
    if (Memo1->Cut())
        return;
    // A value holds one encoding: what the table's cannot write is not
    // stored, and stays in the memo for the user to change.
    std::optional<char32_t> unwritable;
    std::string value = Memo1->Text(&unwritable);
    if (unwritable) {
        LBLog->AddItem("Not updated, " + text::CharacterName(*unwritable) +
                       " cannot be written in " + tableEncoding->Name() + ": " + table.Keys()[n]);
        LBLog->MakeVisible(LBLog->Count() - 1);
        return;
    }
    table.Replace(n, std::move(value));
}

void TForm1::Button2Click(TObject*) {
    const int n = LBKeys->ItemIndex();
    if (table.IsFilled(n))
        table.Revert(n);
}

void TForm1::ALoadAndMergeExecute(TObject*) {
    ui::FileCommand command(*LBLog);
    ui::DialogPrompt dialog(*OpenDialog1);
    ui::WaitOnceChosen chosen(dialog, command);
    ui::ListBoxLines keys(*LBKeys), log(*LBLog);
    const bool wasEmpty = table.EntryCount() == 0;
    const commands::Outcome merged = commands::LoadAndMerge(table, keys, log, chosen);
    if (!FileWasRead(merged))
        return;
    if (wasEmpty) {
        TakeEncodingOf(*this, merged, log);
        return;
    }
    // The table keeps its encoding: the merged bytes are kept as they are.
    const text::Encoding& fileEncoding = EncodingOfFile(merged);
    if (&fileEncoding != tableEncoding) {
        log.AddItem("Shown as " + tableEncoding->Name() + " like the table: the merged file is " +
                    fileEncoding.Name());
    }
}
