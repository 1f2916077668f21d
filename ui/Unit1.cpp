#include "ui/Unit1.h"

#include "commands/Commands.h"
#include "table/EntryTable.h"
#include "text/CodePageDetection.h"
#include "text/Encoding.h"
#include "text/TableEncoding.h"
#include "text/WidgetText.h"
#include "ui/Adapters.h"
#include "ui/Unit1Form.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <malloc.h>
#include <optional>
#include <string>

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

// The encoding a file read alone is shown in, by the rule resmerge follows
// too: UTF-8 when it is, stray bytes and all; else the code page the locale
// names, or the one detected, and where nothing can tell, the code page of
// the user's locale as ever, with `why` saying so.
const text::Encoding& EncodingOfFile(const commands::Outcome& read, const EntryTable& table,
                                     std::string& why) {
    if (text::TableEncoding::Of(read.utf8).IsUtf8())
        return text::Encoding::Of(text::TableEncoding::Utf8());
    std::string values;
    for (int i = 0; i < table.EntryCount(); ++i) {
        values += table.Values()[static_cast<std::size_t>(i)];
        values += '\n';
    }
    const text::CodePageChoice choice = text::ChooseCodePage(values);
    why = choice.why;
    if (choice.encoding)
        return text::Encoding::Of(*choice.encoding);
    const text::TableEncoding fallback = text::TableEncoding::OfUserLocale();
    why += "; shown as " + fallback.Name() + ", the code page taken when nothing tells";
    return text::Encoding::Of(fallback);
}

// After a file was read into an empty table: the table takes the file's
// encoding, and the user is told when it is not UTF-8, or is but for a few
// bytes, which they would otherwise take for damage done by the program.
void TakeEncodingOf(TForm1& form, const commands::Outcome& read, LineList& log) {
    if (!FileWasRead(read))
        return;
    std::string why;
    const text::Encoding& encoding = EncodingOfFile(read, Unit1::Table(), why);
    ShowTableAs(form, encoding);
    if (!encoding.IsUtf8()) {
        log.AddItem("Shown as " + encoding.Name() + ": the file is not UTF-8" +
                    (why.empty() ? "" : " (" + why + ")"));
    } else if (read.utf8.InvalidBytes() == 1) {
        log.AddItem("Shown as UTF-8: 1 byte on line " + std::to_string(read.utf8.FaultLine()) +
                    " is not UTF-8 and is kept as it is");
    } else if (read.utf8.InvalidBytes() > 1) {
        log.AddItem("Shown as UTF-8: " + std::to_string(read.utf8.InvalidBytes()) +
                    " bytes from line " + std::to_string(read.utf8.FaultLine()) +
                    " on are not UTF-8 and are kept as they are");
    }
}

// The character that would not read back as shown: a kept byte, shown as an
// escape, by its value.
std::string MisreadName(const text::Encoding::Written& value) {
    const char32_t c = *value.misread;
    if (c > 0xFFFF || !text::IsEscape(static_cast<char16_t>(c)))
        return text::CharacterName(c);
    char name[24];
    std::snprintf(name, sizeof name, "the kept byte \\x%02x",
                  static_cast<unsigned>(c - text::EscapeBase));
    return name;
}

// The save dialog starts where the user last opened or saved a table, as a
// desktop's own dialogs start in the folder last used; it offers the name
// last saved to only in that name's folder.
void SaveNextTo(TForm1& form, const commands::Outcome& outcome) {
    if (!outcome.fileName.empty()) {
        const QFileInfo file(QFile::decodeName(QByteArray::fromStdString(outcome.fileName)));
        form.SaveDialog1->SetInitialDir(file.absolutePath());
    }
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
    const commands::Outcome loaded = commands::Load(table, keys, log, chosen);
    SaveNextTo(*this, loaded);
    TakeEncodingOf(*this, loaded, log);
}

void TForm1::ASaveResExecute(TObject*) {
    ui::FileCommand command(*LBLog);
    ui::DialogPrompt dialog(*SaveDialog1);
    ui::WaitOnceChosen chosen(dialog, command);
    ui::ListBoxLines log(*LBLog);
    SaveNextTo(*this, commands::Save(table, log, chosen));
}

void TForm1::AClearExecute(TObject*) {
    ui::FileCommand command(*LBLog);
    command.Wait();
    ui::ListBoxLines keys(*LBKeys), log(*LBLog);
    commands::Clear(table, keys, log);
    ShowTableAs(*this, text::Encoding::Utf8());
    // A large table is freed as millions of small blocks, which the allocator
    // keeps for the process unless asked to give them back (bench/README.md,
    // "Figures behind the code").
    ::malloc_trim(0);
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
    if (Memo1->Cut()) {
        LBLog->AddItem("Not updated, the value is too large to edit here: " + table.Keys()[n]);
        LBLog->MakeVisible(LBLog->Count() - 1);
        return;
    }
    // A value holds one encoding: what the table's cannot write is not
    // stored, and stays in the memo for the user to change. What the user
    // left of the stored value keeps its bytes.
    text::Encoding::Written value = Memo1->TextAsEditOf(table.Values()[n]);
    if (value.unwritable) {
        LBLog->AddItem("Not updated, " + text::CharacterName(*value.unwritable) +
                       " cannot be written in " + tableEncoding->Name() + ": " + table.Keys()[n]);
        LBLog->MakeVisible(LBLog->Count() - 1);
        return;
    }
    // Nor is a value stored that would read back as other text than the user
    // sees: a stray lead byte kept before a typed letter would turn both
    // into a third character.
    if (value.misread) {
        LBLog->AddItem("Not updated, " + MisreadName(value) + " would read back " +
                       (value.joined ? "joined with what follows it" : "as another character") +
                       " in " + tableEncoding->Name() + ": " + table.Keys()[n]);
        LBLog->MakeVisible(LBLog->Count() - 1);
        return;
    }
    table.Replace(n, std::move(value.bytes));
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
    // The save dialog stays where it was: the file merged in is not the
    // table being edited, and Save must not offer to replace it.
    const commands::Outcome merged = commands::LoadAndMerge(table, keys, log, chosen);
    if (!FileWasRead(merged))
        return;
    if (wasEmpty) {
        TakeEncodingOf(*this, merged, log);
        return;
    }
    // The table keeps its encoding: the merged bytes are kept as they are.
    // Which code page a legacy file is in cannot be told apart from the
    // table's values it joined; whether it is UTF-8 can.
    const bool fileIsUtf8 = text::TableEncoding::Of(merged.utf8).IsUtf8();
    if (fileIsUtf8 != tableEncoding->IsUtf8()) {
        log.AddItem("Shown as " + tableEncoding->Name() + " like the table: the merged file is " +
                    (fileIsUtf8 ? "UTF-8" : "not UTF-8"));
    }
}
