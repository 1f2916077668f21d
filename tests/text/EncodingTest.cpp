// The encodings of tables: UTF-8 and the Windows code pages, each lossless
// on every byte string, and the code page a user's locale names.
#include "text/Encoding.h"
#include "tests/support/QtPrint.h"
#include "text/WidgetText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using text::Encoding;

namespace {

const Encoding& Cp(int number) {
    const Encoding* e = Encoding::CodePage(number);
    if (e == nullptr)
        ADD_FAILURE() << "no code page " << number;
    return e != nullptr ? *e : Encoding::Utf8();
}

std::vector<const Encoding*> AllEncodings() {
    std::vector<const Encoding*> all = {&Encoding::Utf8()};
    for (int n : Encoding::CodePages())
        all.push_back(Encoding::CodePage(n));
    return all;
}

// ---- Every byte survives ----

// Shown and written back, given what it was shown from, every byte string is
// itself; written afresh, without that, it is bytes that show the same text
// (a duplicate of CP932 becomes the sequence Windows writes).
void ExpectRoundTrip(const Encoding& e, const std::string& bytes) {
    const QString shown = e.ToText(bytes);
    const Encoding::Written back = e.FromEditedText(shown, bytes);
    ASSERT_EQ(back.bytes, bytes) << Hex(bytes);
    ASSERT_FALSE(back.unwritable) << Hex(bytes);
    ASSERT_FALSE(back.misread) << Hex(bytes);
    ASSERT_EQ(e.FirstUnwritable(shown), std::nullopt) << Hex(bytes);
    ASSERT_EQ(e.ToText(e.FromText(shown)), shown) << Hex(bytes);
}

TEST(Encoding, EveryByteAndEveryPair_RoundTripsInEveryEncoding) {
    for (const Encoding* e : AllEncodings()) {
        SCOPED_TRACE(e->Name());
        ASSERT_NO_FATAL_FAILURE(ExpectRoundTrip(*e, ""));
        for (int a = 0; a < 256; ++a) {
            ASSERT_NO_FATAL_FAILURE(ExpectRoundTrip(*e, std::string(1, static_cast<char>(a))));
            for (int b = 0; b < 256; ++b) {
                const std::string two = {static_cast<char>(a), static_cast<char>(b)};
                ASSERT_NO_FATAL_FAILURE(ExpectRoundTrip(*e, two));
            }
        }
    }
}

// `n` bytes, each of a kind `kind` draws: any byte, a letter, or a high byte.
std::string RandomMix(std::mt19937& rng, int n, std::uniform_int_distribution<int>& kind) {
    std::uniform_int_distribution<int> byte(0, 255), high(0x80, 0xFF);
    std::string s;
    for (; n > 0; --n) {
        const int k = kind(rng);
        s += static_cast<char>(k == 0 ? byte(rng) : k == 1 ? 'a' + n % 26 : high(rng));
    }
    return s;
}

// Three and more bytes: a pair split by a lead byte, an undefined pair before
// a defined one, bytes a converter would compose.
TEST(Encoding, RandomStrings_RoundTripInEveryEncoding) {
    std::mt19937 rng(1252);
    std::uniform_int_distribution<int> length(0, 24), kind(0, 3);
    for (const Encoding* e : AllEncodings()) {
        SCOPED_TRACE(e->Name());
        for (int i = 0; i < 20000; ++i) {
            const std::string s = RandomMix(rng, length(rng), kind);
            ASSERT_NO_FATAL_FAILURE(ExpectRoundTrip(*e, s));
        }
    }
}

// Whatever the user deletes, the bytes written read back as the text left
// in the memo, or the write says where they would not.
TEST(Encoding, RandomDeletions_ReadBackAsTheTextLeftOrAreMisread) {
    std::mt19937 rng(932);
    std::uniform_int_distribution<int> length(1, 16), kind(0, 2);
    int misread = 0;
    for (const Encoding* e : {&Encoding::Utf8(), &Cp(932), &Cp(936), &Cp(949), &Cp(950)}) {
        SCOPED_TRACE(e->Name());
        for (int i = 0; i < 20000; ++i) {
            const std::string s = RandomMix(rng, length(rng), kind);
            const QString shown = e->ToText(s);
            auto from = std::uniform_int_distribution<qsizetype>(0, shown.size() - 1)(rng);
            auto count = std::uniform_int_distribution<qsizetype>(1, shown.size() - from)(rng);
            // The memo deletes whole characters, never half a surrogate pair.
            if (shown[from].isLowSurrogate() && from > 0 && shown[from - 1].isHighSurrogate()) {
                --from;
                ++count;
            }
            if (from + count < shown.size() && shown[from + count].isLowSurrogate())
                ++count;
            const QString left = QString(shown).remove(from, count);
            const Encoding::Written w = e->FromEditedText(left, s);
            ASSERT_FALSE(w.unwritable) << Hex(s);
            if (w.misread) {
                ++misread;
                continue;
            }
            ASSERT_EQ(e->ToText(w.bytes), left) << Hex(s) << " less " << count << " at " << from;
        }
    }
    EXPECT_GT(misread, 0) << "some deletions bring escapes together";
}

// ---- What the user typed, beside what was kept ----

struct EditCase {
    const char* name;
    int codePage; // 0: UTF-8
    std::string shownFrom;
    std::u16string text; // as the user left the memo
    std::string bytes;
    char32_t misread; // 0: none
    bool joined;
};

class EncodingEdits : public ::testing::TestWithParam<EditCase> {};

TEST_P(EncodingEdits, KeepTheBytesOfWhatWasLeftAndRefuseWhatWouldReadBackJoined) {
    const EditCase& c = GetParam();
    const Encoding& e = c.codePage == 0 ? Encoding::Utf8() : Cp(c.codePage);
    const Encoding::Written w = e.FromEditedText(Utf16(c.text), c.shownFrom);
    EXPECT_EQ(Hex(w.bytes), Hex(c.bytes));
    EXPECT_EQ(w.unwritable, std::nullopt);
    if (c.misread == 0) {
        EXPECT_EQ(w.misread, std::nullopt);
    } else {
        EXPECT_EQ(w.misread, c.misread);
        EXPECT_EQ(w.joined, c.joined);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EncodingEdits,
    ::testing::Values(
        EditCase{"UneditedDuplicatesKeepTheirBytes", 932, "\xed\x40\x87\x90\xfa\x54\xfa\x5b",
                 u"\u7e8a\u2252\uffe2\u2235", "\xed\x40\x87\x90\xfa\x54\xfa\x5b", 0, false},
        EditCase{"TypedDuplicateTakesTheSequenceWindowsWrites", 932,
                 "\xed\x40"
                 "A\x87\x90",
                 u"\u7e8a"
                 "A\u7e8a\u2252",
                 "\xed\x40"
                 "A\xfa\x5c\x87\x90",
                 0, false},
        EditCase{"InsertedBetweenDuplicates", 932, "\xed\x40\xed\x40", u"\u7e8a-\u7e8a",
                 "\xed\x40-\xed\x40", 0, false},
        EditCase{"DeletedOneOfTwoDuplicates", 932, "\x87\x90\x87\x90", u"\u2252", "\x87\x90", 0,
                 false},
        EditCase{"EditBeforeAStrayLeadByte", 932, "x\x81", u"Bx\xdc81", "Bx\x81", 0, false},
        EditCase{"TypedAfterAStrayLeadByte_Joins", 932, "x\x81",
                 u"x\xdc81"
                 "A",
                 "x\x81"
                 "A",
                 0xdc81, true},
        EditCase{"TypedKanjiAfterAStrayLeadByte_Joins", 932, "\x81", u"\xdc81\u6f22",
                 "\x81\x8a\xbf", 0xdc81, true},
        EditCase{"TypedAfterAStrayLeadByteNoTrail", 932, "\x81", u"\xdc81 ", "\x81 ", 0, false},
        // 81 AD is a pair CP932 leaves undefined: shown as two escapes again.
        EditCase{"EscapesBroughtTogetherAsAnUndefinedPair", 932, "\x81-\xad", u"\xdc81\xdcad",
                 "\x81\xad", 0, false},
        // Alone, AD is a half-width katakana.
        EditCase{"TrailByteLeftAlone_ReadsAsACharacter", 932, "\x81\xad", u"\xdcad", "\xad", 0xdcad,
                 false},
        EditCase{"Utf8StrayBytesBroughtTogether_Join", 0, "\xc3-\xa9", u"\xdcc3\xdca9", "\xc3\xa9",
                 0xdcc3, true},
        EditCase{"Utf8TypedAfterAStrayByte", 0, "caf\xc3\xa9 \xe9", u"caf\u00e9 \xdce9!",
                 "caf\xc3\xa9 \xe9!", 0, false},
        EditCase{"VietnameseTypedLetterIsDecomposed", 1258, "a", u"a\u1ebf", "a\xea\xec", 0,
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// The other way round: a character a code page can write, written and shown
// again, is itself, or (a letter the code page has only with a combining
// accent) the same letter decomposed. So a letter the user types is stored as
// bytes that show that letter, and never as ones that show another.
TEST(Encoding, EveryWritableCharacter_IsShownAgainAsItself) {
    for (int number : Encoding::CodePages()) {
        const Encoding& e = Cp(number);
        SCOPED_TRACE(e.Name());
        int writable = 0, decomposed = 0;
        for (char32_t c = 0; c < 0x10000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            const QString text(QChar(static_cast<char16_t>(c)));
            const std::string bytes = e.FromText(text);
            if (e.FirstUnwritable(text)) {
                ASSERT_EQ(bytes, "?") << "U+" << std::hex << static_cast<unsigned>(c);
                continue;
            }
            ++writable;
            if (text::MemoRewrites(c))
                continue;
            const QString shown = e.ToText(bytes);
            if (shown == text)
                continue;
            ++decomposed;
            ASSERT_EQ(shown.normalized(QString::NormalizationForm_D),
                      text.normalized(QString::NormalizationForm_D))
                << "U+" << std::hex << static_cast<unsigned>(c);
        }
        // ASCII and most of the upper half, or thousands of ideographs.
        EXPECT_GE(writable, 200);
        if (number == 1258) {
            EXPECT_GT(decomposed, 100) << "Vietnamese letters with two marks";
        }
    }
}

TEST(Encoding, VietnameseLetterWithTwoMarks_IsWrittenAsBaseLetterAndAccent) {
    const Encoding& vietnamese = Cp(1258);
    EXPECT_EQ(vietnamese.FromText(QStringLiteral("\u1ebf")), "\xea\xec");
    EXPECT_EQ(vietnamese.ToText("\xea\xec"), QStringLiteral("\u00ea\u0301"));
    EXPECT_EQ(vietnamese.FromText(QStringLiteral("\u00e1")), "\xe1") << "one byte where it has one";
    EXPECT_EQ(Cp(1252).FirstUnwritable(QStringLiteral("\u1ebf")), U'\u1ebf');
}

// ---- What the user sees ----

struct Shown {
    const char* name;
    int codePage;
    std::string bytes;
    std::u16string text;
};

class EncodingShows : public ::testing::TestWithParam<Shown> {};

TEST_P(EncodingShows, TheCodePagesLettersAndEscapesTheRest) {
    const Shown& c = GetParam();
    const Encoding& e = Cp(c.codePage);
    EXPECT_EQ(e.ToText(c.bytes), Utf16(c.text));
    EXPECT_EQ(e.FromText(Utf16(c.text)), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EncodingShows,
    ::testing::Values(Shown{"Latin1252", 1252, "caf\xe9", u"caf\u00e9"},
                      Shown{"Euro1252", 1252, "\x80", u"\u20ac"},
                      Shown{"Undefined1252", 1252,
                            "a\x81"
                            "b\x8d\x8f\x90\x9d",
                            u"a\xdc81"
                            "b\xdc8d\xdc8f\xdc90\xdc9d"},
                      Shown{"CarriageReturnEscaped", 1252, "a\r\nb", u"a\xdc0d\nb"},
                      Shown{"Utf8BytesInALegacyTable", 1252, "\xc3\xa9", u"\u00c3\u00a9"},
                      Shown{"Cyrillic1251", 1251, "\xcf\xf0\xe8\xe2\xe5\xf2",
                            u"\u041f\u0440\u0438\u0432\u0435\u0442"},
                      Shown{"CentralEuropean1250", 1250, "\xb9", u"\u0105"},
                      Shown{"Greek1253", 1253, "\xe1", u"\u03b1"},
                      Shown{"Turkish1254", 1254, "\xf0", u"\u011f"},
                      Shown{"Hebrew1255", 1255, "\xe0", u"\u05d0"},
                      Shown{"Arabic1256", 1256, "\xc7", u"\u0627"},
                      Shown{"Baltic1257", 1257, "\xe0", u"\u0105"},
                      // glibc composes these two into U+00E1 when it converts them together.
                      Shown{"Vietnamese1258NotComposed", 1258, "a\xec", u"a\u0301"},
                      Shown{"Thai874", 874, "\xa1", u"\u0e01"},
                      Shown{"Japanese932", 932,
                            "\x82\xa0"
                            "A",
                            u"\u3042A"},
                      Shown{"Japanese932BackslashIsAscii", 932, "\\~", u"\\~"},
                      Shown{"Japanese932LoneLead", 932, "\x82", u"\xdc82"},
                      Shown{"Chinese936", 936, "\xc4\xe3", u"\u4f60"},
                      Shown{"Korean949", 949, "\xc7\xd1\xb1\xdb", u"\ud55c\uae00"},
                      Shown{"Chinese950", 950, "\xa7\x41", u"\u4f60"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each of CP932's duplicates is shown as its character, as Windows shows
// it; typed, the character is written as Windows writes it.
TEST(Encoding, Japanese932Duplicates_AreShownAsTheirCharacters) {
    struct Duplicate {
        std::string bytes;
        char16_t c;
        std::string written;
    };
    const Duplicate duplicates[] = {
        {"\xed\x40", u'\u7e8a', "\xfa\x5c"}, // NEC-selected IBM extensions
        {"\xee\xec", u'\u9ed1', "\xfc\x4b"}, {"\xee\xef", u'\u2170', "\xfa\x40"},
        {"\xee\xf9", u'\uffe2', "\x81\xca"}, {"\xee\xfc", u'\uff02', "\xfa\x57"},
        {"\x87\x90", u'\u2252', "\x81\xe0"}, // NEC row 13
        {"\x87\x9a", u'\u2235', "\x81\xe6"}, {"\x87\x9c", u'\u222a', "\x81\xbe"},
        {"\xfa\x54", u'\uffe2', "\x81\xca"}, // IBM extensions
        {"\xfa\x5b", u'\u2235', "\x81\xe6"}, {"\xfa\x5c", u'\u7e8a', "\xfa\x5c"},
    };
    const Encoding& japanese = Cp(932);
    for (const Duplicate& d : duplicates) {
        EXPECT_EQ(japanese.ToText(d.bytes), QString(QChar(d.c))) << Hex(d.bytes);
        EXPECT_EQ(Hex(japanese.FromText(QString(QChar(d.c)))), Hex(d.written)) << Hex(d.bytes);
    }
}

TEST(Encoding, TypedLetters_AreWrittenInTheCodePage) {
    EXPECT_EQ(Cp(1252).FromText(QStringLiteral("caf\u00e9\u00e8")), "caf\xe9\xe8");
    EXPECT_EQ(Cp(1251).FromText(QStringLiteral("\u044b")), "\xfb");
    EXPECT_EQ(Cp(949).FromText(QStringLiteral("\uc5b4")), "\xbe\xee");
    EXPECT_EQ(Encoding::Utf8().FromText(QStringLiteral("\u00e8")), "\xc3\xa8");
}

TEST(Encoding, FirstUnwritable_NamesTheFirstCharacterTheCodePageLacks) {
    const Encoding& cyrillic = Cp(1251);
    EXPECT_EQ(cyrillic.FirstUnwritable(QStringLiteral("\u041f\u0440\u0438")), std::nullopt);
    EXPECT_EQ(cyrillic.FirstUnwritable(QStringLiteral("ab\u00e9\u00e8")), U'\u00e9');
    EXPECT_EQ(cyrillic.FromText(QStringLiteral("ab\u00e9")), "ab?");
    // Escapes are the bytes they stand for; a character beyond U+FFFF is in
    // no code page.
    EXPECT_EQ(Cp(1252).FirstUnwritable(Utf16(u"\xdc81\xdcff")), std::nullopt);
    EXPECT_EQ(Cp(932).FirstUnwritable(QStringLiteral("x\U0001F600")), U'\U0001F600');
    // UTF-8 writes everything, a lone surrogate as U+FFFD, as it always has.
    EXPECT_EQ(Encoding::Utf8().FirstUnwritable(QStringLiteral("\u00e9\U0001F600")), std::nullopt);
    EXPECT_EQ(Encoding::Utf8().FromText(QString(QChar(0xD800))), "\xef\xbf\xbd");
}

TEST(Encoding, Utf8_IsTheConversionOfText) {
    const Encoding& utf8 = Encoding::Utf8();
    EXPECT_TRUE(utf8.IsUtf8());
    EXPECT_EQ(utf8.Name(), "UTF-8");
    for (const std::string bytes : {"caf\xc3\xa9", "caf\xe9", "\xef\xbb\xbfK", "a\r\n\xe2\x80\xa8"})
        EXPECT_EQ(utf8.ToText(bytes), text::TextFromBytes(bytes)) << Hex(bytes);
}

TEST(Encoding, CharacterName_IsAnAsciiEscape) {
    EXPECT_EQ(text::CharacterName(U'\u20ac'), "\\u20ac");
    EXPECT_EQ(text::CharacterName(U'\u00e9'), "\\u00e9");
    EXPECT_EQ(text::CharacterName(U'\U0001F600'), "\\U0001f600");
}

// The conversion of each encoding the rule can decide, one object each.
TEST(Encoding, Of_GivesTheConversionOfThatEncoding) {
    EXPECT_EQ(&Encoding::Of(text::TableEncoding::Utf8()), &Encoding::Utf8());
    for (int n : Encoding::CodePages()) {
        const Encoding& e = Encoding::Of(*text::TableEncoding::CodePage(n));
        EXPECT_EQ(&e, Encoding::CodePage(n));
        EXPECT_FALSE(e.IsUtf8());
        EXPECT_EQ(e.Name(), "Windows-" + std::to_string(n));
    }
    EXPECT_EQ(Encoding::CodePage(65001), nullptr);
}

} // namespace
