// Tables in UTF-8 and in the code page of the user's locale, through the
// real window: loaded with Ctrl+O, a key clicked, a letter typed into Memo1,
// "Update Value String" pressed and the table saved with Ctrl+S, byte for
// byte. The locale is set by each test, never taken from the machine.
#include "table/EntryTable.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/MainWindow.h"
#include "tests/support/QtPrint.h"
#include "tests/support/ScopedLocale.h"
#include "tests/support/TempDir.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

class WindowText : public testing_support::ShownWindow {
protected:
    static QString PathText(const fs::path& file) { return QString::fromStdString(file.string()); }

    static void Merge(const fs::path& file) {
        F().OpenDialog1->AnswerNextWith(PathText(file));
        F().ALoadAndMerge->Execute();
        ASSERT_FALSE(F().OpenDialog1->HasPendingAnswer());
    }
    // Types at the end of Memo1's text, as a user who clicked into it, on a
    // keyboard that has the letters (QTest::keyClicks knows ASCII only).
    static void TypeAtEnd(const QString& text) {
        QPlainTextEdit* editor = F().Memo1->Editor();
        editor->setFocus();
        editor->moveCursor(QTextCursor::End);
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(editor, &press);
            QApplication::sendEvent(editor, &release);
        }
    }
    static void PressUpdate() { QTest::mouseClick(F().Button1->Widget(), Qt::LeftButton); }

    // What the user sees in a list.
    static QString Shown(vcl::TListBox* list, int row) { return list->ItemText(row); }
    static QString Memo1Shown() { return F().Memo1->Editor()->toPlainText(); }
    static QString Memo2Shown() { return F().Memo2->Editor()->toPlainText(); }
    static Lines Log() { return Items(*F().LBLog); }

    TempDir dir_;
};

// ---- One file per encoding, from Load to Save ----

struct FileCase {
    const char* name;
    const char* lang;
    std::string file;     // one record
    std::u16string key;   // as LBKeys shows it
    std::u16string value; // as both memos show it
    std::u16string typed; // appended to the value in Memo1
    std::string saved;    // the whole file Save writes
    // How the line Load adds last to the log begins; "" for none. A table
    // not UTF-8 has the reason after it, in parentheses: the detector's word.
    std::string notice;
};

class EncodingRun : public WindowText, public ::testing::WithParamInterface<FileCase> {};

TEST_P(EncodingRun, LoadShowEditUpdateSave_KeepsEveryByteInTheFilesEncoding) {
    const FileCase& c = GetParam();
    const ScopedLocale locale(c.lang);
    const fs::path in = dir_ / "in.txt", out = dir_ / "out.txt";
    WriteBytes(in, c.file);

    LoadWithCtrlO(in);
    ASSERT_EQ(F().LBKeys->Count(), 1);
    EXPECT_EQ(Shown(F().LBKeys, 0), Utf16(c.key));
    const Lines log = Log();
    ASSERT_EQ(log.size(), c.notice.empty() ? 3u : 4u) << "Clear, the value, the empty end";
    EXPECT_EQ(Shown(F().LBLog, 1), Utf16(c.value)) << "the log shows values as the memos do";
    if (!c.notice.empty()) {
        EXPECT_THAT(log.back(), ::testing::StartsWith(c.notice));
        if (c.notice.starts_with("Shown as Windows-")) {
            EXPECT_THAT(log.back(), ::testing::HasSubstr("uchardet"));
        }
    }

    ClickKey(0);
    EXPECT_EQ(Memo1Shown(), Utf16(c.value));
    EXPECT_EQ(Memo2Shown(), Utf16(c.value));
    TypeAtEnd(Utf16(c.typed));
    PressUpdate();
    EXPECT_EQ(Log().size(), log.size()) << "an Update that stores logs nothing";
    SaveWithCtrlS(out);
    EXPECT_EQ(ReadBytes(out), c.saved);

    // Shown again from the table: what was typed is what was stored.
    ClickKey(0);
    EXPECT_EQ(Memo1Shown(), Utf16(c.value + c.typed));
    EXPECT_EQ(Memo2Shown(), Utf16(c.value));
}

INSTANTIATE_TEST_SUITE_P(
    Files, EncodingRun,
    ::testing::Values(
        FileCase{"Utf8", "fr_FR.UTF-8", "K#caf\xc3\xa9#\r\n", u"K", u"caf\u00e9", u"\u00e8",
                 "K#caf\xc3\xa9\xc3\xa8#\r\n", ""},
        FileCase{"Utf8UnderRussianLocale", "ru_RU.UTF-8", "K#\xd0\x9f#\r\n", u"K", u"\u041f",
                 u"\u20ac", "K#\xd0\x9f\xe2\x82\xac#\r\n", ""},
        FileCase{"Utf8WithByteOrderMark", "fr_FR.UTF-8", "\xef\xbb\xbfK#caf\xc3\xa9#\r\n",
                 u"\ufeffK", u"caf\u00e9", u"\u00e8", "\xef\xbb\xbfK#caf\xc3\xa9\xc3\xa8#\r\n", ""},
        FileCase{"Windows1252", "fr_FR.UTF-8", "K#caf\xe9#\r\n", u"K", u"caf\u00e9", u"\u00e8",
                 "K#caf\xe9\xe8#\r\n", "Shown as Windows-1252: the file is not UTF-8"},
        FileCase{"Windows1252ForTheCLocale", "C", "K#\x80 caf\xe9#\r\n", u"K", u"\u20ac caf\u00e9",
                 u"\u00e8", "K#\x80 caf\xe9\xe8#\r\n",
                 "Shown as Windows-1252: the file is not UTF-8"},
        FileCase{"Windows1251", "ru_RU.UTF-8", "\xca\xcb\xde\xd7#\xcf\xf0\xe8\xe2\xe5\xf2#\r\n",
                 u"\u041a\u041b\u042e\u0427", u"\u041f\u0440\u0438\u0432\u0435\u0442", u"\u044b",
                 "\xca\xcb\xde\xd7#\xcf\xf0\xe8\xe2\xe5\xf2\xfb#\r\n",
                 "Shown as Windows-1251: the file is not UTF-8"},
        // Under C.UTF-8 the locale says nothing: the code page is detected.
        FileCase{
            "Windows1251DetectedUnderCUtf8", "C.UTF-8",
            "K#\xce\xf8\xe8\xe1\xea\xe0 \xef\xf0\xe8 \xf7\xf2\xe5\xed\xe8\xe8 \xf4\xe0\xe9\xeb"
            "\xe0, \xef\xee\xef\xf0\xee\xe1\xf3\xe9\xf2\xe5 \xe5\xf9\xb8 \xf0\xe0\xe7#\r\n",
            u"K",
            u"\u041e\u0448\u0438\u0431\u043a\u0430 \u043f\u0440\u0438 \u0447\u0442\u0435\u043d"
            u"\u0438\u0438 \u0444\u0430\u0439\u043b\u0430, \u043f\u043e\u043f\u0440\u043e\u0431"
            u"\u0443\u0439\u0442\u0435 \u0435\u0449\u0451 \u0440\u0430\u0437",
            u"\u044b",
            "K#\xce\xf8\xe8\xe1\xea\xe0 \xef\xf0\xe8 \xf7\xf2\xe5\xed\xe8\xe8 \xf4\xe0\xe9\xeb"
            "\xe0, \xef\xee\xef\xf0\xee\xe1\xf3\xe9\xf2\xe5 \xe5\xf9\xb8 \xf0\xe0\xe7\xfb#\r\n",
            "Shown as Windows-1251: the file is not UTF-8 (Windows-1251, as uchardet detects it "
            "from 36 bytes beyond ASCII"},
        FileCase{"Windows949", "ko_KR.UTF-8", "\xc5\xb0#\xc7\xd1\xb1\xdb#\r\n", u"\ud0a4",
                 u"\ud55c\uae00", u"\uc5b4", "\xc5\xb0#\xc7\xd1\xb1\xdb\xbe\xee#\r\n",
                 "Shown as Windows-949: the file is not UTF-8"},
        FileCase{"BytesTheCodePageLeavesUndefined", "de_DE.UTF-8", "K#a\x81z\x9d\xe9#\r\n", u"K",
                 u"a\xdc81z\xdc9d\u00e9", u"\u00e8", "K#a\x81z\x9d\xe9\xe8#\r\n",
                 "Shown as Windows-1252: the file is not UTF-8"},
        // As many UTF-8 letters as bytes that are not UTF-8: a legacy table.
        FileCase{"MixedUtf8AndLegacy", "fr_FR.UTF-8", "K#caf\xc3\xa9 caf\xe9#\r\n", u"K",
                 u"caf\u00c3\u00a9 caf\u00e9", u"\u00e8", "K#caf\xc3\xa9 caf\xe9\xe8#\r\n",
                 "Shown as Windows-1252: the file is not UTF-8"},
        // One letter more: UTF-8, its stray byte an escape kept as it is.
        FileCase{"Utf8WithAStrayByte", "fr_FR.UTF-8", "K#caf\xc3\xa9 \xe9t\xc3\xa9#\r\n", u"K",
                 u"caf\u00e9 \xdce9t\u00e9", u"\u00e8", "K#caf\xc3\xa9 \xe9t\xc3\xa9\xc3\xa8#\r\n",
                 "Shown as UTF-8: 1 byte on line 1 is not UTF-8 and is kept as it is"},
        FileCase{"Utf8WithStrayBytes", "fr_FR.UTF-8", "K#\xc3\xa9t\xc3\xa9 \xe9\xff \xc3\xa0#\r\n",
                 u"K", u"\u00e9t\u00e9 \xdce9\xdcff \u00e0", u"\u00e8",
                 "K#\xc3\xa9t\xc3\xa9 \xe9\xff \xc3\xa0\xc3\xa8#\r\n",
                 "Shown as UTF-8: 2 bytes from line 1 on are not UTF-8 and are kept as they are"},
        FileCase{"InvalidUtf8UnderUtf8Locale_StillEscapesInTheCodePage", "ja_JP.UTF-8",
                 "K#\x82\xa0\x81\xad#\r\n", u"K", u"\u3042\xdc81\xdcad", u"\u3044",
                 "K#\x82\xa0\x81\xad\x82\xa2#\r\n", "Shown as Windows-932: the file is not UTF-8"},
        // NEC's row 13, the NEC-selected IBM extensions and IBM's own: each
        // shown as Windows shows it, and kept; a typed one is written as
        // Windows writes it.
        FileCase{"Windows932Duplicates", "ja_JP.UTF-8",
                 "K#\x87\x90\xed\x40\xee\xfc\xfa\x54\xfa\x5b#\r\n", u"K",
                 u"\u2252\u7e8a\uff02\uffe2\u2235", u"\u7e8a",
                 "K#\x87\x90\xed\x40\xee\xfc\xfa\x54\xfa\x5b\xfa\x5c#\r\n",
                 "Shown as Windows-932: the file is not UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A letter the code page lacks ----

TEST_F(WindowText, Update_WithALetterTheCodePageLacks_StoresNothingAndSaysWhich) {
    const ScopedLocale locale("ru_RU.UTF-8");
    const fs::path in = dir_ / "in.txt", out = dir_ / "out.txt";
    WriteBytes(in, "KEY#\xcf\xf0\xe8#\r\n");
    LoadWithCtrlO(in);
    ClickKey(0);
    TypeAtEnd(QStringLiteral("\u00e9x"));
    PressUpdate();
    EXPECT_EQ(Unit1::Table().Values()[0], "\xcf\xf0\xe8");
    EXPECT_EQ(Log().back(), "Not updated, \\u00e9 cannot be written in Windows-1251: KEY");
    EXPECT_EQ(Memo1Shown(), QStringLiteral("\u041f\u0440\u0438\u00e9x")) << "kept for the user";

    // Once the user takes the letter out, the value is stored.
    QTest::keyClick(F().Memo1->Editor(), Qt::Key_Left);
    QTest::keyClick(F().Memo1->Editor(), Qt::Key_Backspace);
    PressUpdate();
    EXPECT_EQ(Unit1::Table().Values()[0], "\xcf\xf0\xe8x");
    SaveWithCtrlS(out);
    EXPECT_EQ(ReadBytes(out), "KEY#\xcf\xf0\xe8x#\r\n");
}

// ---- Bytes kept from the file ----

// A kept stray lead byte stays as it is while the user edits elsewhere, and
// never joins a letter typed after it: read back, 81 41 would be another
// character (U+3001).
TEST_F(WindowText, StrayLeadByte_KeptThroughEditsButNeverJoinedToATypedLetter) {
    const ScopedLocale locale("ja_JP.UTF-8");
    const fs::path in = dir_ / "in.txt", out = dir_ / "out.txt";
    WriteBytes(in, "KEY#\x87\x90x\x81#\r\n");
    LoadWithCtrlO(in);
    ClickKey(0);
    EXPECT_EQ(Memo1Shown(), Utf16(u"\u2252x\xdc81"));

    QPlainTextEdit* editor = F().Memo1->Editor();
    editor->setFocus();
    editor->moveCursor(QTextCursor::Start);
    QTest::keyClicks(editor, "A");
    PressUpdate();
    const Lines log = Log();
    EXPECT_EQ(Unit1::Table().Values()[0], "A\x87\x90x\x81");

    TypeAtEnd(QStringLiteral("A"));
    PressUpdate();
    EXPECT_EQ(Log().size(), log.size() + 1);
    EXPECT_EQ(Log().back(), "Not updated, the kept byte \\x81 would read back joined with what "
                            "follows it in Windows-932: KEY");
    EXPECT_EQ(Unit1::Table().Values()[0], "A\x87\x90x\x81");
    EXPECT_EQ(Memo1Shown(), Utf16(u"A\u2252x\xdc81"
                                  "A"))
        << "kept for the user";

    SaveWithCtrlS(out);
    EXPECT_EQ(ReadBytes(out), "KEY#A\x87\x90x\x81#\r\n");
}

// Update without an edit, then Save: every byte as it was, whatever the
// encoding made of it.
TEST_F(WindowText, UpdateWithoutAnEdit_SavesTheFileByteForByte) {
    struct Case {
        const char* lang;
        std::string file;
    };
    const Case cases[] = {
        {"ja_JP.UTF-8", "A#\xed\x40\x87\x90\xfa\x54\x81#\r\nB#\x81\xad\xee\xfc#\r\n"},
        {"fr_FR.UTF-8", "A#caf\xc3\xa9 \xe9t\xc3\xa9#\r\nB#\xc3\xa9\xc3#\r\n"},
        {"fr_FR.UTF-8", "A#caf\xe9 \x81#\r\nB#\x8d\x9d#\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.file));
        const ScopedLocale locale(c.lang);
        const fs::path in = dir_ / "in.txt", out = dir_ / "out.txt";
        WriteBytes(in, c.file);
        LoadWithCtrlO(in);
        for (int row = 0; row < 2; ++row) {
            ClickKey(row);
            PressUpdate();
        }
        SaveWithCtrlS(out);
        EXPECT_EQ(Hex(ReadBytes(out)), Hex(c.file));
    }
}

// ---- Clear, merge ----

TEST_F(WindowText, Clear_ReturnsToUtf8AndAMergeIntoTheEmptyTableTakesTheFilesEncoding) {
    const ScopedLocale locale("fr_FR.UTF-8");
    const fs::path legacy = dir_ / "legacy.txt", utf8 = dir_ / "utf8.txt";
    WriteBytes(legacy, "A#caf\xe9#\r\n");
    WriteBytes(utf8, "B#caf\xc3\xa9#\r\n");
    LoadWithCtrlO(legacy);
    EXPECT_EQ(Unit1::TableEncoding().Name(), "Windows-1252");

    F().AClear->Execute();
    EXPECT_TRUE(Unit1::TableEncoding().IsUtf8());
    EXPECT_TRUE(F().Memo1->TextEncoding().IsUtf8());
    Merge(utf8);
    EXPECT_EQ(Shown(F().LBLog, 1), QStringLiteral("+++ caf\u00e9"));
    EXPECT_EQ(Log(), (Lines{"Merging: ", "+++ caf\xc3\xa9"}));

    F().AClear->Execute();
    Merge(legacy);
    EXPECT_EQ(Log(),
              (Lines{"Merging: ", "+++ caf\xe9",
                     "Shown as Windows-1252: the file is not UTF-8 (uchardet takes it for "
                     "Windows-1250, but from only 1 byte beyond ASCII; taken as Windows-1252, the "
                     "code page of the locale's language)"}));
    EXPECT_EQ(Shown(F().LBLog, 1), QStringLiteral("+++ caf\u00e9"));
    ClickKey(0);
    EXPECT_EQ(Memo1Shown(), QStringLiteral("caf\u00e9"));
}

TEST_F(WindowText, MergeIntoALegacyTable_KeepsItsEncodingAndNamesBoth) {
    const ScopedLocale locale("pl_PL.UTF-8");
    const fs::path legacy = dir_ / "legacy.txt", utf8 = dir_ / "utf8.txt", same = dir_ / "same.txt",
                   out = dir_ / "out.txt";
    WriteBytes(legacy, "A#\xb9#\r\n");
    WriteBytes(utf8, "B#\xc4\x85#\r\n");
    WriteBytes(same, "C#\xb9\xb9#\r\n");
    LoadWithCtrlO(legacy);
    ClickKey(0);
    EXPECT_EQ(Memo1Shown(), QStringLiteral("\u0105"));

    Merge(utf8);
    EXPECT_EQ(Log(), (Lines{"Merging: ", "+++ \xc4\x85",
                            "Shown as Windows-1250 like the table: the merged file is UTF-8"}));
    EXPECT_EQ(Unit1::TableEncoding().Name(), "Windows-1250");
    EXPECT_EQ(F().LBKeys->ItemIndex(), 0) << "the selection stays";

    Merge(same);
    EXPECT_EQ(Log(), (Lines{"Merging: ", "+++ \xb9\xb9"})) << "same encoding, nothing to say";

    TypeAtEnd(QStringLiteral("\u0119"));
    PressUpdate();
    SaveWithCtrlS(out);
    EXPECT_EQ(ReadBytes(out), "A#\xb9\xea#\r\nB#\xc4\x85#\r\nC#\xb9\xb9#\r\n");
}

// ---- File names ----

// A name is the file system's text (UTF-8), not the table's: in a Windows-1252
// table "é" is two letters, but the name in a line of ours, and in its tip,
// reads as the user typed it.
TEST_F(WindowText, FileNamesInTheLog_AreShownAsTheFileSystemHasThemWhateverTheTablesCodePage) {
    const ScopedLocale locale("fr_FR.UTF-8");
    std::string table;
    for (int i = 0; i < 3'000; ++i)
        table += "CL\xc9" + std::to_string(i) +
                 "#caf\xe9 cr\xe8me br\xfbl\xe9"
                 "e et th\xe9#\r\n";
    WriteBytes(dir_ / "legacy.txt", table);
    // Long enough for the line not to fit in the log: its tip then shows it.
    const fs::path folder =
        dir_ / "jos\xc3\xa9 \xe2\x80\x94 les tables traduites de l'\xc3\xa9t\xc3\xa9";
    fs::create_directory(folder);
    struct Case {
        const char* what;
        std::function<void()> run;
        QString words;
        fs::path file;
    };
    const std::vector<Case> cases = {
        {"merge of a missing file", [&] { Merge(folder / "manquant.txt"); },
         QStringLiteral("Cannot open input file: "), folder / "manquant.txt"},
        {"save into a missing folder", [&] { SaveWithCtrlS(folder / "absent" / "sortie.txt"); },
         QStringLiteral("Cannot open output file: "), folder / "absent" / "sortie.txt"},
        {"save that fails to write",
         [&] {
             FileSizeLimit limit(64 * 1024);
             SaveWithCtrlS(folder / "trop gros.txt");
         },
         QStringLiteral("Not saved, File too large; the file on disk is unchanged: "),
         folder / "trop gros.txt"},
    };
    LoadWithCtrlO(dir_ / "legacy.txt");
    ASSERT_EQ(Unit1::TableEncoding().Name(), "Windows-1252");
    for (const Case& c : cases) {
        c.run();
        const int last = F().LBLog->Count() - 1;
        const QString name = QString::fromUtf8(c.file.string());
        EXPECT_EQ(Shown(F().LBLog, last), c.words + name) << c.what;
        // The tip breaks the line into lines of its own width.
        const QString tip = F().LBLog->Hint(last).remove(u'\n');
        EXPECT_TRUE(tip.startsWith(c.words + name)) << c.what << ": " << tip.toStdString();
        EXPECT_EQ(Log().back(), c.words.toStdString() + c.file.string()) << "bytes kept";
    }
    // The table's own bytes are still shown in its code page.
    EXPECT_EQ(Shown(F().LBLog, 1),
              QStringLiteral("caf\u00e9 cr\u00e8me br\u00fbl\u00e9e et th\u00e9"));
}

} // namespace
