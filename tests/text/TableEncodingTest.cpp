// The one rule of a table's encoding, for the window and resmerge alike: by
// the UTF-8 the scan counted, else the code page of the user's locale; and
// the names a user or a PO header gives an encoding.
#include "text/TableEncoding.h"
#include "tests/support/ScopedLocale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

using testing_support::ScopedLocale;
using text::CodePageTable;
using text::TableEncoding;
using text::Utf8Scan;

namespace {

// Checks how a table's encoding is decided and named. Scan feeds the bytes in one piece and
// finishes the scan, and TableEncoding::Of weighs the counts it holds: the answer is UTF-8 or the
// code page of the user's locale. That locale is shared process state read from the environment,
// so tests that expect a certain code page set it with a ScopedLocale first. The remaining tests
// cover the ways from a name, a number or a locale string to the same TableEncoding.
Utf8Scan Scan(const std::string& bytes) {
    Utf8Scan scan;
    scan.Feed(bytes);
    scan.Finish();
    return scan;
}

// UTF-8 wins only by outnumbering what is not UTF-8; a tie is a legacy table.
TEST(TableEncoding, Of_IsUtf8WhenSequencesOutnumberInvalidBytes) {
    // A sequence is a character of two bytes or more, so plain ASCII adds to neither count.
    struct Case {
        std::size_t sequences, invalid;
        bool utf8;
    };
    // No invalid byte is enough for UTF-8, even without a sequence: {0, 0} is plain ASCII.
    // Otherwise one sequence more than invalid bytes is needed: {4, 3} is UTF-8 and {3, 3} is not.
    // {999, 1000} holds the rule to a difference of one at large counts too.
    const Case cases[] = {
        {0, 0, true}, {5, 0, true},  {0, 1, false}, {1, 1, false},
        {2, 1, true}, {3, 3, false}, {4, 3, true},  {999, 1000, false},
    };
    for (const Case& c : cases) {
        // The two-byte sequences come before the 0xff bytes, and a closing # follows, so none is
        // cut short. 0xff cannot occur in UTF-8, so each one counts as one invalid byte. {2, 1}
        // gives A#, two sequences, one 0xff and #.
        std::string bytes = "A#";
        for (std::size_t i = 0; i < c.sequences; ++i)
            bytes += "\xc3\xa9";
        for (std::size_t i = 0; i < c.invalid; ++i)
            bytes += "\xff";
        const Utf8Scan scan = Scan(bytes + "#");
        // If the scan counted something else, the decision below would be tested on a different
        // case from the one listed, so the test stops here.
        ASSERT_EQ(scan.Sequences(), c.sequences);
        ASSERT_EQ(scan.InvalidBytes(), c.invalid);
        EXPECT_EQ(TableEncoding::Of(scan).IsUtf8(), c.utf8)
            << c.sequences << " sequences, " << c.invalid << " invalid bytes";
    }
    // The same rule on what the scan counts in a file.
    const std::pair<std::string, bool> files[] = {
        {"A#1#", true},
        {"A#caf\xc3\xa9 caf\xe9#", false},
        {"A#caf\xc3\xa9 caf\xc3\xa9 caf\xe9#", true},
        {"A#caf\xe9 caf\xe9#", false},
    };
    // An \xe9 before a blank or # lacks its continuation bytes and is one invalid byte. The second
    // file thus ties at 1 to 1 and is legacy, the third is UTF-8 by 2 to 1, and the last is legacy
    // by 0 to 2.
    for (const auto& [bytes, utf8] : files)
        EXPECT_EQ(TableEncoding::Of(Scan(bytes)).IsUtf8(), utf8) << bytes;
}

// What is not UTF-8 is in the code page of the user's locale, read when the
// rule is asked, as the window reads a file.
TEST(TableEncoding, Of_FileNotUtf8_IsInTheCodePageOfTheUsersLocale) {
    // None of the six high bytes is followed by a continuation byte, so the scan counts six
    // invalid bytes and no sequence. One scan serves both locales below, since the locale matters
    // only when Of is called.
    const Utf8Scan legacy = Scan("A#\xcf\xf0\xe8\xe2\xe5\xf2#\r\n");
    {
        const ScopedLocale locale("ru_RU.UTF-8");
        EXPECT_EQ(TableEncoding::Of(legacy).Name(), "Windows-1251");
        EXPECT_EQ(TableEncoding::Of(legacy), TableEncoding::OfUserLocale());
    }
    {
        const ScopedLocale locale("ja_JP.UTF-8");
        EXPECT_EQ(TableEncoding::Of(legacy).Name(), "Windows-932");
    }
    // A Greek locale would give Windows-1253, so the name UTF-8 shows that the locale does not
    // sway a table that is valid UTF-8.
    const ScopedLocale locale("el_GR.UTF-8");
    EXPECT_EQ(TableEncoding::Of(Scan("A#caf\xc3\xa9#")), TableEncoding::Utf8());
    EXPECT_EQ(TableEncoding::Of(Scan("A#caf\xc3\xa9#")).Name(), "UTF-8");
}

// Files that become one text are UTF-8 only when each is: their counts are
// not pooled, or a large UTF-8 table would carry a small legacy source in.
TEST(TableEncoding, Of_SeveralFiles_IsUtf8OnlyWhenEachIs) {
    // Must be set before the cases are built, because Of runs while the array is filled. It makes
    // Windows-1251 the expected name of each legacy decision.
    const ScopedLocale locale("uk_UA.UTF-8");
    const Utf8Scan ascii = Scan("A#1#\r\n");
    const Utf8Scan legacy = Scan("A#\xef\xf0\xe8\xe2\xb3\xf2#\r\n");
    const Utf8Scan stray = Scan("A#caf\xc3\xa9 caf\xc3\xa9 caf\xe9#");
    std::string many;
    for (int i = 0; i < 100; ++i)
        many += "K" + std::to_string(i) + "#\xc3\xa9t\xc3\xa9#\r\n";
    // Each of the 100 rows holds two sequences, 200 in all. The next scan has one sequence against
    // six invalid bytes.
    const Utf8Scan large = Scan(many);
    const Utf8Scan mostlyLegacy = Scan("A#\xc3\xa9 \xef\xf0\xe8\xe2\xb3\xf2#\r\n");
    // Pooled, the two files would count 201 sequences against 6 invalid bytes and pass as UTF-8.
    // The case that expects legacy for them proves something only while this holds.
    ASSERT_GT(large.Sequences() + mostlyLegacy.Sequences(),
              large.InvalidBytes() + mostlyLegacy.InvalidBytes());

    struct Case {
        const char* name;
        TableEncoding decided;
        bool utf8;
    };
    const Case cases[] = {
        {"ASCII beside UTF-8 with a stray byte", TableEncoding::Of({ascii, stray, ascii}), true},
        {"ASCII beside a legacy source", TableEncoding::Of({ascii, legacy, ascii}), false},
        {"a legacy table beside ASCII", TableEncoding::Of({legacy, ascii}), false},
        {"a large UTF-8 table beside a mostly legacy source",
         TableEncoding::Of({large, mostlyLegacy}), false},
        {"ASCII alone", TableEncoding::Of({ascii}), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.decided.IsUtf8(), c.utf8) << c.name;
        EXPECT_EQ(c.decided.Name(), c.utf8 ? "UTF-8" : "Windows-1251") << c.name;
    }
}

// An empty expectation means that the name is refused. Case does not matter and a bare number is
// enough, but the whole string must match: a trailing blank, a hyphen after CP or a letter after
// the number is refused. CHARSET is what an unfilled PO template carries in its header.
TEST(TableEncoding, Named_TakesWhatUsersAndPoHeadersCallAnEncoding) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"UTF-8", "UTF-8"},
        {"utf8", "UTF-8"},
        {"CP1251", "Windows-1251"},
        {"cp932", "Windows-932"},
        {"Windows-1250", "Windows-1250"},
        {"WINDOWS-874", "Windows-874"},
        {"1252", "Windows-1252"},
        {"GBK", "Windows-936"},
        {"gbk", "Windows-936"},
        {"CP1200", std::nullopt},
        {"UTF-16", std::nullopt},
        {"SHIFT_JIS", std::nullopt},
        {"CHARSET", std::nullopt},
        {"X-NOPE", std::nullopt},
        {"", std::nullopt},
        {"CP", std::nullopt},
        {"CP-1251", std::nullopt},
        {"CP1251 ", std::nullopt},
        {"Windows-1252x", std::nullopt},
    };
    for (const auto& [name, expected] : cases) {
        const std::optional<TableEncoding> e = TableEncoding::Named(name);
        // Both sides must agree on having a value before either is read: *expected below is
        // reached only when it holds one.
        ASSERT_EQ(e.has_value(), expected.has_value()) << '"' << name << '"';
        if (e) {
            EXPECT_EQ(e->Name(), *expected) << '"' << name << '"';
        }
    }
}

TEST(TableEncoding, CodePage_IsEveryCodePageWithTablesAndNoOther) {
    for (int n : CodePageTable::Numbers()) {
        const std::optional<TableEncoding> e = TableEncoding::CodePage(n);
        ASSERT_TRUE(e) << n;
        EXPECT_FALSE(e->IsUtf8());
        // Compared as pointers: the encoding hands out the very table that Find returns.
        EXPECT_EQ(e->Table(), CodePageTable::Find(n));
        EXPECT_EQ(e->Name(), "Windows-" + std::to_string(n));
    }
    for (int n : {0, 437, 1200, 65001})
        EXPECT_FALSE(TableEncoding::CodePage(n)) << n;
    // UTF-8 has no table, so a caller must expect null here.
    EXPECT_EQ(TableEncoding::Utf8().Table(), nullptr);
}

// ---- The code page of the user's locale ----

struct LocaleCase {
    const char* locale;
    int codePage;
};

TEST(TableEncoding, CodePageForLocale_IsTheLanguagesWindowsCodePage) {
    // The language alone does not always decide. Serbian is 1251 but 1250 with @latin, also behind
    // a charset, and Chinese is 936 for CN and SG but 950 for TW, HK and MO. The locale's own
    // charset has no say: ja_JP.eucJP still gives 932. C, POSIX and an empty name fall back to
    // 1252.
    const LocaleCase cases[] = {
        {"en_US.UTF-8", 1252}, {"fr_FR", 1252},
        {"de_DE@euro", 1252},  {"C", 1252},
        {"POSIX", 1252},       {"", 1252},
        {"pl_PL.UTF-8", 1250}, {"cs_CZ", 1250},
        {"sr_RS@latin", 1250}, {"sr_RS.UTF-8@latin", 1250},
        {"sr_RS.UTF-8", 1251}, {"ru_RU.UTF-8", 1251},
        {"uk_UA", 1251},       {"kk_KZ", 1251},
        {"el_GR.UTF-8", 1253}, {"tr_TR.UTF-8", 1254},
        {"uz_UZ", 1254},       {"he_IL.UTF-8", 1255},
        {"ar_EG", 1256},       {"fa_IR", 1256},
        {"lt_LT", 1257},       {"lv_LV", 1257},
        {"vi_VN", 1258},       {"th_TH.UTF-8", 874},
        {"ja_JP.eucJP", 932},  {"zh_CN.UTF-8", 936},
        {"zh_SG", 936},        {"zh_TW.UTF-8", 950},
        {"zh_HK", 950},        {"zh_MO", 950},
        {"ko_KR.UTF-8", 949},
    };
    for (const LocaleCase& c : cases) {
        // Going through CodePage also proves that the number found for the locale is one that has
        // a table.
        const std::optional<TableEncoding> e =
            TableEncoding::CodePage(CodePageTable::NumberForLocale(c.locale));
        ASSERT_TRUE(e) << '"' << c.locale << '"';
        EXPECT_EQ(e->Name(), "Windows-" + std::to_string(c.codePage)) << '"' << c.locale << '"';
    }
}

TEST(TableEncoding, OfUserLocale_TakesTheFirstSetOfLcAllLcCtypeLang) {
    {
        const ScopedLocale locale("ru_RU.UTF-8", "ja_JP.UTF-8", "el_GR.UTF-8");
        EXPECT_EQ(TableEncoding::OfUserLocale().Name(), "Windows-1251");
    }
    {
        const ScopedLocale locale("", "ja_JP.UTF-8", "el_GR.UTF-8");
        EXPECT_EQ(TableEncoding::OfUserLocale().Name(), "Windows-932");
    }
    {
        const ScopedLocale locale("", "", "el_GR.UTF-8");
        EXPECT_EQ(TableEncoding::OfUserLocale().Name(), "Windows-1253");
        // Set but empty counts as not set.
        ::setenv("LC_ALL", "", 1);
        EXPECT_EQ(TableEncoding::OfUserLocale().Name(), "Windows-1253");
        ::unsetenv("LC_ALL");
    }
    {
        // With none of the three set, the result is that of an empty locale name, 1252.
        const ScopedLocale locale("", "", "");
        EXPECT_EQ(TableEncoding::OfUserLocale().Name(), "Windows-1252");
    }
}

} // namespace
