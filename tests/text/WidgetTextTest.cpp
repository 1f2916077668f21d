// The byte <-> widget text conversion, alone.
#include "text/WidgetText.h"
#include "tests/support/ByteStrings.h"
#include "tests/support/QtPrint.h"

#include <gtest/gtest.h>

using testing_support::AllShortStrings;
using testing_support::RandomStrings;
using text::BytesFromText;
using text::TextFromBytes;

namespace {

// Checks that bytes survive the way into widget text and back. Each Decoding pairs bytes with the
// text they must become, and the parameterized test runs it in both directions. A byte that cannot
// be shown as itself becomes the lone surrogate U+DC00 plus its value, so \xe9 is U+DCE9. The
// later tests cover surrogates that are no such escape, the memo's own line breaks, and round
// trips over generated strings.
struct Decoding {
    const char* name;
    std::string bytes;
    std::u16string text;
};

class TextDecoding : public ::testing::TestWithParam<Decoding> {};

TEST_P(TextDecoding, ShowsValidUtf8AsItselfAndEscapesEveryOtherByte) {
    const Decoding& c = GetParam();
    EXPECT_EQ(TextFromBytes(c.bytes), Utf16(c.text));
    EXPECT_EQ(BytesFromText(Utf16(c.text)), c.bytes);
}

// Some valid UTF-8 is escaped too: the carriage return, U+2028, U+2029 and the two noncharacters
// U+FDD0 and U+FDD1, which Qt's text document uses as marks. Left as itself, a U+2028 from a file
// would look like a line break of the memo and come back as a line feed.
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

TEST(Text, LoneSurrogateOutsideEscapes_BecomesReplacementCharacter) {
    // Escapes end at U+DCFF, for byte 0xff. U+D800 and U+DD00 lie outside them and stand for no
    // byte, so each is written as U+FFFD in UTF-8.
    EXPECT_EQ(BytesFromText(QString(QChar(0xD800))), "\xef\xbf\xbd");
    EXPECT_EQ(BytesFromText(QString(QChar(0xDD00))), "\xef\xbf\xbd");
}

TEST(Text, MemoLineBreaks_BecomeLineFeeds) {
    // The memo's raw text separates paragraphs with U+2029 and lines within one with U+2028.
    // TextOfMemo must run before BytesFromText to make both a line feed.
    const QString raw = QStringLiteral("a") + QChar(QChar::ParagraphSeparator) + u'b' +
                        QChar(QChar::LineSeparator) + u'c';
    EXPECT_EQ(BytesFromText(text::TextOfMemo(raw)), "a\nb\nc");
}

TEST(Text, EveryShortStringAndRandomString_RoundTrips) {
    // Only this direction is lossless: text with a stray surrogate does not come back, as shown
    // above.
    for (const auto& set : {AllShortStrings(), RandomStrings(20000)}) {
        for (const std::string& bytes : set)
            ASSERT_EQ(BytesFromText(TextFromBytes(bytes)), bytes) << Hex(bytes);
    }
}

} // namespace
