// The byte <-> text conversion, alone and through the widgets that show the
// program's keys and values.
#include "vcl/Text.h"
#include "tests/support/QtPrint.h"
#include "vcl/Controls.h"
#include "vcl/Encoding.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <memory>
#include <random>

using vcl::BytesFromText;
using vcl::TextFromBytes;

namespace {

// Random strings that hit the interesting parts often: valid multi-byte
// sequences, the characters an editor rewrites, lone lead and continuation
// bytes, ASCII controls.
std::string RandomBytes(std::mt19937& rng) {
    // Among the pieces, EF B7 90 and EF B7 91 are U+FDD0 and U+FDD1, which Qt's text documents use
    // as frame marks. ED B3 80 would decode to U+DCC0, the very character that stands for an
    // escaped byte C0, so it must be escaped byte by byte or the two could not be told apart. The
    // zero byte is built with a count because the literal "\0" would give an empty string.
    static const std::vector<std::string> pieces = {"a",
                                                    "#",
                                                    "\n",
                                                    "\r",
                                                    "\r\n",
                                                    std::string(1, '\0'),
                                                    "\t",
                                                    "\x1a",
                                                    "\xc3\xa9",
                                                    "\xe2\x82\xac",
                                                    "\xf0\x9f\x98\x80",
                                                    "\xe2\x80\xa8",
                                                    "\xe2\x80\xa9",
                                                    "\xef\xb7\x90",
                                                    "\xef\xb7\x91",
                                                    "\xef\xbb\xbf",
                                                    "\xc2\xa0",
                                                    "\xef\xbf\xbc",
                                                    "\xed\xa0\x80",
                                                    "\xed\xb3\x80",
                                                    "\xc0\x80",
                                                    "\xf4\x90\x80\x80",
                                                    "\x80",
                                                    "\xff",
                                                    "\xe2\x82",
                                                    "\xf0\x9f",
                                                    "\xc3"};
    // The length counts steps, not bytes: with pieces of up to four bytes a string has at most 160
    // bytes, and it may be empty.
    std::uniform_int_distribution<int> length(0, 40);
    // A third of the steps add one byte of any value, the other two thirds a whole piece. Bytes
    // alone would seldom form a valid sequence of three or four.
    std::uniform_int_distribution<int> kind(0, 2);
    std::uniform_int_distribution<int> byte(0, 255);
    // Both ends of the distribution are inclusive, hence the last index and not the size.
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    std::string s;
    // The length is drawn once, when the loop starts; the loop then only counts down.
    for (int i = length(rng); i > 0; --i) {
        if (kind(rng) == 0)
            s += static_cast<char>(byte(rng));
        else
            s += pieces[piece(rng)];
    }
    return s;
}

std::vector<std::string> AllShortStrings() {
    std::vector<std::string> all;
    // 65,793 strings in a fixed order: the empty one at index 0, the single byte b at 1 + b, and
    // the pair a, b at 257 + 256 * a + b. C3 A9, for example, stands at 257 + 49920 + 169 = 50346.
    all.reserve(1 + 256 + 65536);
    all.emplace_back();
    // The counters are ints because a byte-wide one would wrap at 255 and never end the loop.
    for (int a = 0; a < 256; ++a)
        all.emplace_back(1, static_cast<char>(a));
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b)
            all.push_back({static_cast<char>(a), static_cast<char>(b)});
    }
    return all;
}

std::vector<std::string> RandomStrings(int count) {
    // The seed is fixed, so a failing string turns up again on the next run with the same standard
    // library. A shorter set is the beginning of a longer one.
    std::mt19937 rng(20240611);
    std::vector<std::string> all;
    for (int i = 0; i < count; ++i)
        all.push_back(RandomBytes(rng));
    return all;
}

// One row of the table: bytes, and the text they must be shown as. The name becomes part of the
// test's name, so it may hold only letters, digits and underscores, and no two rows may share one.
struct Decoding {
    const char* name;
    std::string bytes;
    std::u16string text;
};

class TextDecoding : public ::testing::TestWithParam<Decoding> {};

// Each row is checked in both directions, so a row can only hold text that leads back to exactly
// its bytes. A byte b that cannot be shown becomes U+DC00 + b: the overlong C0 80 gives U+DCC0
// U+DC80.
TEST_P(TextDecoding, ShowsValidUtf8AsItselfAndEscapesEveryOtherByte) {
    const Decoding& c = GetParam();
    EXPECT_EQ(TextFromBytes(c.bytes), Utf16(c.text));
    EXPECT_EQ(BytesFromText(Utf16(c.text)), c.bytes);
}

// The last rows are valid UTF-8 or ASCII and are escaped all the same, because an editor would
// take them for line breaks or frame marks; in CR LF only the CR is escaped. The literal before
// "A" is split because A is a hex digit and would be read as part of the escape \x82. The row with
// a zero byte gives its length, or it would end after the first letter.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextDecoding,
    ::testing::Values(Decoding{"Ascii", "KEY#value#", u"KEY#value#"},
                      Decoding{"Nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
                      Decoding{"TwoByte", "caf\xc3\xa9", u"caf\u00e9"},
                      Decoding{"ThreeByte", "\xe2\x82\xac", u"\u20ac"},
                      Decoding{"FourByteIsSurrogatePair", "\xf0\x9f\x98\x80", u"\U0001F600"},
                      Decoding{"ByteOrderMarkKept",
                               "\xef\xbb\xbf"
                               "x",
                               u"\ufeffx"},
                      Decoding{"NoBreakSpaceKept", "\xc2\xa0", u"\u00a0"},
                      Decoding{"Latin1Byte", "caf\xe9", u"caf\xdce9"},
                      Decoding{"LoneContinuation", "\x80", u"\xdc80"},
                      Decoding{"Overlong", "\xc0\x80", u"\xdcc0\xdc80"},
                      Decoding{"EncodedSurrogate", "\xed\xa0\x80", u"\xdced\xdca0\xdc80"},
                      Decoding{"AboveUnicode", "\xf4\x90\x80\x80", u"\xdcf4\xdc90\xdc80\xdc80"},
                      Decoding{"TruncatedAtEnd", "\xe2\x82", u"\xdce2\xdc82"},
                      Decoding{"TruncatedBeforeAscii",
                               "\xe2\x82"
                               "A",
                               u"\xdce2\xdc82"
                               "A"},
                      Decoding{"CarriageReturn", "a\r\nb", u"a\xdc0d\nb"},
                      Decoding{"LineSeparator", "\xe2\x80\xa8", u"\xdce2\xdc80\xdca8"},
                      Decoding{"ParagraphSeparator", "\xe2\x80\xa9", u"\xdce2\xdc80\xdca9"},
                      Decoding{"FrameStart", "\xef\xb7\x90", u"\xdcef\xdcb7\xdc90"},
                      Decoding{"FrameEnd", "\xef\xb7\x91", u"\xdcef\xdcb7\xdc91"}),
    [](const auto& info) { return std::string(info.param.name); });

// U+D800 is a high surrogate without its partner. U+DD00 is a low one, but DD00 - DC00 = 100 hex,
// one more than a byte can hold, so it is no escape either. Both are written as U+FFFD, EF BF BD.
TEST(Text, LoneSurrogateOutsideEscapes_BecomesReplacementCharacter) {
    EXPECT_EQ(BytesFromText(QString(QChar(0xD800))), "\xef\xbf\xbd");
    EXPECT_EQ(BytesFromText(QString(QChar(0xDD00))), "\xef\xbf\xbd");
}

TEST(Text, MemoLineBreaks_BecomeLineFeeds) {
    // The raw text of a document separates paragraphs with U+2029 and has U+2028 for a break
    // inside one. TextOfMemo can turn both into line feeds without touching the user's data, since
    // the same characters coming from bytes are shown as escapes.
    const QString raw = QStringLiteral("a") + QChar(QChar::ParagraphSeparator) + u'b' +
                        QChar(QChar::LineSeparator) + u'c';
    EXPECT_EQ(BytesFromText(vcl::TextOfMemo(raw)), "a\nb\nc");
}

TEST(Text, EveryShortStringAndRandomString_RoundTrips) {
    // 85,793 strings in all. The check needs no expected text: whatever is shown, the way back
    // must give the same bytes.
    for (const auto& set : {AllShortStrings(), RandomStrings(20000)}) {
        for (const std::string& bytes : set)
            ASSERT_EQ(BytesFromText(TextFromBytes(bytes)), bytes) << Hex(bytes);
    }
}

// The widgets, shown as the user sees them.
class TextThroughWidgets : public ::testing::Test {
protected:
    // Runs before each test, so no text, item or encoding is left over from another. The widgets
    // are shown because the tests below type and paste into a visible editor.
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
    // A single memo takes all the strings in turn, so this also checks that SetText leaves nothing
    // of the previous string behind.
    for (const std::string& bytes : all) {
        memo_->SetText(bytes);
        ASSERT_EQ(memo_->Text(), bytes) << Hex(bytes);
        list_->AddItem(bytes);
    }
    // Guards the loop below, which trusts Count() as the limit for both the list and the vector.
    ASSERT_EQ(list_->Count(), static_cast<int>(all.size()));
    for (int i = 0; i < list_->Count(); ++i)
        ASSERT_EQ(list_->Item(i), all[i]) << Hex(all[i]);
}

TEST_F(TextThroughWidgets, RandomStrings_ComeBackFromMemoAndList) {
    // Fewer strings than the conversion test uses, and each one goes through an editor as well as
    // a list item.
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
// memo text, so that pairs meet across their boundaries too.
TEST_F(TextThroughWidgets, EveryByteAndPairInEveryCodePage_ComesBackFromMemoAndList) {
    const std::vector<std::string> all = AllShortStrings();
    for (int number : vcl::Encoding::CodePages()) {
        const vcl::Encoding& encoding = *vcl::Encoding::CodePage(number);
        SCOPED_TRACE(encoding.Name());
        // The encoding is set before the text goes in, because it decides how the bytes are
        // decoded for showing.
        memo_->SetEncoding(encoding);
        list_->SetEncoding(encoding);
        // Empties the list of the previous code page's items, so that indexes in the list and in
        // the vector agree again.
        list_->Clear();
        std::string joined;
        for (std::size_t i = 0; i < all.size(); ++i) {
            list_->AddItem(all[i]);
            joined += all[i];
            // The first line feed comes after index 63, the byte 3E. Further on, 81 and 82 stand
            // side by side and read as one CP932 character, though they were added as two strings.
            if (i % 64 == 63)
                joined += '\n';
        }
        memo_->SetText(joined);
        // The comparison is byte for byte, so a sequence that shares its character with another
        // must come back as itself.
        ASSERT_EQ(memo_->Text(), joined);
        for (int i = 0; i < list_->Count(); ++i)
            ASSERT_EQ(list_->Item(i), all[i]) << Hex(all[i]);
    }
}

TEST_F(TextThroughWidgets, ListItemsAlreadyShown_AreShownAnewInAnotherEncoding) {
    list_->AddItem("caf\xe9");
    // E9 with no continuation bytes after it is not UTF-8, so the item shows U+DCE9 until a code
    // page gives the byte a letter.
    EXPECT_EQ(list_->List()->item(0)->text(), Utf16(u"caf\xdce9"));
    list_->SetEncoding(*vcl::Encoding::CodePage(1252));
    EXPECT_EQ(list_->List()->item(0)->text(), QStringLiteral("caf\u00e9"));
    EXPECT_EQ(list_->Item(0), "caf\xe9");
    // Going back to UTF-8 brings the escape back, which shows that the change to 1252 did not
    // replace the byte behind the item.
    list_->SetEncoding(vcl::Encoding::Utf8());
    EXPECT_EQ(list_->List()->item(0)->text(), Utf16(u"caf\xdce9"));
}

TEST_F(TextThroughWidgets, LongLineInACodePage_IsCutWithTheNoteInOurOwnText) {
    list_->SetEncoding(*vcl::Encoding::CodePage(1252));
    list_->AddItem(std::string(100'000, '\xe9'));
    const QString text = list_->List()->item(0)->text();
    // The start of the cut line is still decoded in the code page: E9 is U+00E9 in 1252.
    EXPECT_EQ(text.left(2), QStringLiteral("\u00e9\u00e9"));
    // The note is 16 characters long, so the last 20 in the failure message show it with a little
    // of the line before it, not the whole line.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\u2026 (100000 bytes)")))
        << text.right(20).toStdString();
}

TEST_F(TextThroughWidgets, MemoInACodePage_WritesTypedLettersInIt) {
    memo_->SetEncoding(*vcl::Encoding::CodePage(1252));
    memo_->SetText("caf\xe9");
    EXPECT_EQ(memo_->Editor()->toPlainText(), QStringLiteral("caf\u00e9"));
    memo_->Editor()->moveCursor(QTextCursor::End);
    // The letters arrive as Unicode and get their bytes only when Text() is called: E8 for U+00E8
    // and 80 for the euro sign.
    memo_->Editor()->insertPlainText(QStringLiteral("\u00e8\n\u20ac"));
    std::optional<char32_t> unwritable;
    EXPECT_EQ(memo_->Text(&unwritable), "caf\xe9\xe8\n\x80");
    // Everything so far exists in 1252, so nothing may be reported.
    EXPECT_EQ(unwritable, std::nullopt);
    memo_->Editor()->insertPlainText(QStringLiteral("\u0416"));
    memo_->Text(&unwritable);
    EXPECT_EQ(unwritable, U'\u0416');
}

TEST_F(TextThroughWidgets, TypedLineBreaks_ReadBackAsLineFeeds) {
    memo_->SetText("");
    QPlainTextEdit* editor = memo_->Editor();
    editor->setFocus();
    QTest::keyClicks(editor, "ab");
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, "c");
    // Return, Shift+Return and the keypad's Enter reach the editor as different keys, and the
    // second makes a line separator, not a paragraph. The saved bytes must not show which was
    // used.
    QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(editor, "d");
    QTest::keyClick(editor, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(memo_->Text(), "ab\nc\nd\n");
}

TEST_F(TextThroughWidgets, PastedCrLfAndCr_ReadBackAsLineFeeds) {
    memo_->SetText("");
    // Holds the three usual line endings: CR LF, a lone CR and a lone LF.
    QGuiApplication::clipboard()->setText(QStringLiteral("one\r\ntwo\rthree\n"));
    memo_->Editor()->paste();
    EXPECT_EQ(memo_->Text(), "one\ntwo\nthree\n");
}

TEST_F(TextThroughWidgets, EditingAroundEscapes_KeepsTheEscapedBytes) {
    memo_->SetText("\xff\r\n\xe2\x80\xa8");
    QPlainTextEdit* editor = memo_->Editor();
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, "x");
    // The six bytes from before the edit are unchanged and x follows them: typing must not cause
    // the escapes to be normalised or the CR to be dropped.
    EXPECT_EQ(memo_->Text(), "\xff\r\n\xe2\x80\xa8x");
}

} // namespace
