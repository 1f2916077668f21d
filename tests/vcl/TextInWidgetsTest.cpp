// Byte strings through the widgets that show the program's keys and values,
// shown as the user sees them: what goes in comes back.
#include "tests/support/ByteStrings.h"
#include "tests/support/QtPrint.h"
#include "text/Encoding.h"
#include "vcl/ListBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <memory>

using testing_support::AllShortStrings;
using testing_support::RandomStrings;

namespace {

// The fixture is built and set up again for each test, so every test begins with an empty memo and
// list in the widgets' default encoding. The tests that set no encoding rely on that default being
// UTF-8, with bytes that are not valid UTF-8 kept as escapes.
class TextThroughWidgets : public ::testing::Test {
protected:
    void SetUp() override {
        memo_ = std::make_unique<vcl::TMemo>(nullptr);
        list_ = std::make_unique<vcl::TListBox>(nullptr);
        memo_->Widget()->show();
        list_->Widget()->show();
    }
    std::unique_ptr<vcl::TMemo> memo_;
    std::unique_ptr<vcl::TListBox> list_;
};

TEST_F(TextThroughWidgets, EveryOneAndTwoByteString_ComesBackFromMemoAndList) {
    const std::vector<std::string> all = AllShortStrings();
    // The memo is overwritten on each round and checked at once, while the list keeps growing and
    // is checked afterwards, when item i must still be all[i].
    for (const std::string& bytes : all) {
        memo_->SetText(bytes);
        ASSERT_EQ(memo_->Text(), bytes) << Hex(bytes);
        list_->AddItem(bytes);
    }
    // The loop below runs to the list's own count, so a list that had dropped items at its end
    // would pass without this check.
    ASSERT_EQ(list_->Count(), static_cast<int>(all.size()));
    for (int i = 0; i < list_->Count(); ++i)
        ASSERT_EQ(list_->Item(i), all[i]) << Hex(all[i]);
}

TEST_F(TextThroughWidgets, RandomStrings_ComeBackFromMemoAndList) {
    const std::vector<std::string> all = RandomStrings(5000);
    for (const std::string& bytes : all) {
        memo_->SetText(bytes);
        ASSERT_EQ(memo_->Text(), bytes) << Hex(bytes);
        list_->AddItem(bytes);
    }
    for (int i = 0; i < list_->Count(); ++i)
        ASSERT_EQ(list_->Item(i), all[i]) << Hex(all[i]);
}

// Every byte and pair of every code page: each in a list, all of them in one
// memo text, so that pairs meet across their boundaries too. A code page may
// show two sequences as one character (CP932's duplicates): the memo gives
// its bytes back as an edit of what it was shown from, and the list, which is
// only read, gives bytes that show the same text.
TEST_F(TextThroughWidgets, EveryByteAndPairInEveryCodePage_ComesBackFromMemoAndList) {
    const std::vector<std::string> all = AllShortStrings();
    for (int number : text::Encoding::CodePages()) {
        const text::Encoding& encoding = *text::Encoding::CodePage(number);
        SCOPED_TRACE(encoding.Name());
        memo_->SetEncoding(encoding);
        list_->SetEncoding(encoding);
        // The widgets are carried over from one code page to the next. Without clearing, item i
        // would no longer be all[i] from the second code page on.
        list_->Clear();
        std::string joined;
        for (std::size_t i = 0; i < all.size(); ++i) {
            list_->AddItem(all[i]);
            joined += all[i];
            // A line feed after every 64th string cuts the text into lines; within a line the
            // strings touch, so a lead byte that ends one string can pair with the first byte of
            // the next.
            if (i % 64 == 63)
                joined += '\n';
        }
        memo_->SetText(joined);
        // The original bytes are handed in, so that where two sequences show the same character
        // the memo can give back the one that was there.
        const text::Encoding::Written back = memo_->TextAsEditOf(joined);
        ASSERT_EQ(back.bytes, joined);
        ASSERT_FALSE(back.unwritable || back.misread);
        // Text() is given no original to go by and may choose the other of two duplicates, so both
        // sides are compared as the text they decode to.
        ASSERT_EQ(encoding.ToText(memo_->Text()), encoding.ToText(joined));
        for (int i = 0; i < list_->Count(); ++i)
            ASSERT_EQ(encoding.ToText(list_->Item(i)), encoding.ToText(all[i])) << Hex(all[i]);
    }
}

TEST_F(TextThroughWidgets, ListItemsAlreadyShown_AreShownAnewInAnotherEncoding) {
    list_->AddItem("caf\xe9");
    // In UTF-8 the byte E9 opens a three-byte sequence that never comes, so it is shown as the
    // escape U+DC00 + E9 = U+DCE9.
    EXPECT_EQ(list_->ItemText(0), Utf16(u"caf\xdce9"));
    list_->SetEncoding(*text::Encoding::CodePage(1252));
    EXPECT_EQ(list_->ItemText(0), QStringLiteral("caf\u00e9"));
    // Item() still gives the byte that was added: an encoding changes what is shown, not what is
    // held.
    EXPECT_EQ(list_->Item(0), "caf\xe9");
    list_->SetEncoding(text::Encoding::Utf8());
    EXPECT_EQ(list_->ItemText(0), Utf16(u"caf\xdce9"));
}

TEST_F(TextThroughWidgets, LongLineInACodePage_IsCutWithTheNoteInOurOwnText) {
    list_->SetEncoding(*text::Encoding::CodePage(1252));
    list_->AddItem(std::string(100'000, '\xe9'));
    const QString text = list_->ItemText(0);
    EXPECT_EQ(text.left(2), QStringLiteral("\u00e9\u00e9"));
    // The note counts the bytes of the whole item, not what is left after the cut. Its ellipsis is
    // appended as text: run through code page 1252 as UTF-8 bytes it would come out as three other
    // characters.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\u2026 (100000 bytes)")))
        << text.right(20).toStdString();
}

TEST_F(TextThroughWidgets, MemoInACodePage_WritesTypedLettersInIt) {
    memo_->SetEncoding(*text::Encoding::CodePage(1252));
    memo_->SetText("caf\xe9");
    EXPECT_EQ(memo_->Editor()->toPlainText(), QStringLiteral("caf\u00e9"));
    // insertPlainText writes at the cursor, so it is moved behind the text first.
    memo_->Editor()->moveCursor(QTextCursor::End);
    memo_->Editor()->insertPlainText(QStringLiteral("\u00e8\n\u20ac"));
    std::optional<char32_t> unwritable;
    // In code page 1252 the typed U+00E8 is the byte E8 and the euro sign the byte 80.
    EXPECT_EQ(memo_->Text(&unwritable), "caf\xe9\xe8\n\x80");
    EXPECT_EQ(unwritable, std::nullopt);
    memo_->Editor()->insertPlainText(QStringLiteral("\u0416"));
    memo_->Text(&unwritable);
    // The Cyrillic letter has no byte in code page 1252, so it is reported through the argument.
    EXPECT_EQ(unwritable, U'\u0416');
}

TEST_F(TextThroughWidgets, TypedLineBreaks_ReadBackAsLineFeeds) {
    memo_->SetText("");
    QPlainTextEdit* editor = memo_->Editor();
    editor->setFocus();
    QTest::keyClicks(editor, "ab");
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, "c");
    // Shift+Return puts a line separator into the paragraph where Return starts a new one; both
    // must read back as the same line feed.
    QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(editor, "d");
    QTest::keyClick(editor, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(memo_->Text(), "ab\nc\nd\n");
}

TEST_F(TextThroughWidgets, PastedCrLfAndCr_ReadBackAsLineFeeds) {
    memo_->SetText("");
    QGuiApplication::clipboard()->setText(QStringLiteral("one\r\ntwo\rthree\n"));
    memo_->Editor()->paste();
    // CR LF counts as one break, not two. Pasted carriage returns are line breaks, unlike those
    // given to SetText, which are kept as bytes.
    EXPECT_EQ(memo_->Text(), "one\ntwo\nthree\n");
}

TEST_F(TextThroughWidgets, EditingAroundEscapes_KeepsTheEscapedBytes) {
    // An invalid byte, a carriage return and the UTF-8 form of U+2028: an editor given them
    // unescaped would change them or break the line there.
    memo_->SetText("\xff\r\n\xe2\x80\xa8");
    QPlainTextEdit* editor = memo_->Editor();
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, "x");
    EXPECT_EQ(memo_->Text(), "\xff\r\n\xe2\x80\xa8x");
}

} // namespace
