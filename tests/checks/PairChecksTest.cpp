/*
 * Tests the pair checks on two levels. The table test sends each row through CheckPair with all
 * checks on and compares the finding; the tests after it call the layers beneath directly: the
 * readers of printf conversions and brace placeholders, the accelerator count and the parser of
 * check lists. A failing table row can thus be traced to the reader or to the comparison built on
 * it. The tests share no state.
 */
#include "checks/PairChecks.h"
#include "checks/BraceFormat.h"
#include "checks/CheckIds.h"
#include "checks/PrintfFormat.h"
#include "tests/checks/PairCases.h"

#include <gtest/gtest.h>

namespace {

using check_cases::PairCase;

// The show function for tests that want quoted text unaltered in the messages.
std::string AsIs(std::string_view bytes) {
    return std::string(bytes);
}

// Uses EXPECT_TRUE because GoogleTest's ASSERT macros return without a value and do not compile in
// a function that returns one.
checks::Mask Every() {
    checks::Mask mask = 0;
    std::string error;
    EXPECT_TRUE(checks::ParseList("all", mask, error));
    return mask;
}

class PairTable : public ::testing::TestWithParam<PairCase> {};

// Every check on, so that a row also proves the others stay silent on it.
TEST_P(PairTable, GivesExactlyTheFindingOfTheRow) {
    const PairCase& c = GetParam();
    const auto problems = checks::CheckPair(c.source, c.translation, Every(), AsIs);
    if (c.check == nullptr) {
        // Reports each unwanted finding by name instead of only a wrong count; an empty list
        // passes.
        for (const checks::Problem& p : problems)
            ADD_FAILURE() << checks::Info(p.id).name << ": " << p.message;
        return;
    }
    // Stops here unless there is exactly one finding, which also keeps problems[0] in range. With
    // two or more, 1 % size is 1 and the second message is shown; the empty() test comes first
    // because % 0 is undefined.
    ASSERT_EQ(problems.size(), 1u)
        << (problems.empty() ? "" : problems[1 % problems.size()].message);
    EXPECT_EQ(checks::Info(problems[0].id).name, c.check);
    EXPECT_EQ(problems[0].message, c.message);
}

// Yields names such as Checks/PairTable.GivesExactlyTheFindingOfTheRow/PrintfSame, by which a
// single row can be filtered.
INSTANTIATE_TEST_SUITE_P(Checks, PairTable, ::testing::ValuesIn(check_cases::Pairs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PairChecks, OnlyTheEnabledChecksRun) {
    // Breaks printf, braces, a line break and an accelerator at once.
    const char* source = "&Copy %d of {0}\nfiles";
    const char* translation = "Kopiere %s";
    const auto all = checks::CheckPair(source, translation, Every(), AsIs);
    ASSERT_EQ(all.size(), 4u);
    // The order of the findings is checked too, and the smaller selection below must keep it.
    EXPECT_EQ(all[0].id, checks::Id::Printf);
    EXPECT_EQ(all[1].id, checks::Id::Braces);
    EXPECT_EQ(all[2].id, checks::Id::Newlines);
    EXPECT_EQ(all[3].id, checks::Id::Accelerator);
    const auto two = checks::CheckPair(
        source, translation, checks::Bit(checks::Id::Braces) | checks::Bit(checks::Id::Accelerator),
        AsIs);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].id, checks::Id::Braces);
    EXPECT_EQ(two[1].id, checks::Id::Accelerator);
}

TEST(PairChecks, QuotedBytesGoThroughTheCallersShow) {
    // Despite its name it changes only tabs, to T. A T in the message proves that the quoted bytes
    // went through this function.
    const auto upper = [](std::string_view s) {
        std::string out(s);
        for (char& c : out)
            c = c == '\t' ? 'T' : c;
        return out;
    };
    // The unary plus turns the lambda, which captures nothing, into a plain function pointer like
    // AsIs.
    const auto problems =
        checks::CheckPair("a\t", "b", checks::Bit(checks::Id::Whitespace), +upper);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].message, "the source ends with \"T\", this with \"\"");
}

TEST(PrintfFormat, ConversionsGiveTextTypeAndArgument) {
    const auto list = checks::Conversions("%-8s|%5.2f|%lld|%2$*1$d|%0:s|%(n)x|%%|%hhu");
    // Eight from seven written conversions: "%2$*1$d" takes its width as an argument of its own,
    // listed first. Positions with $ count from 1 and are stored from 0, so *1$ gives "0" and %2$
    // gives "1", while the 0 in "%0:s" stays as it is. "%%" gives nothing.
    ASSERT_EQ(list.size(), 8u);
    const std::vector<std::vector<std::string>> expected = {
        {"%-8s", "s", ""},     {"%5.2f", "f", ""}, {"%lld", "lld", ""}, {"*1$", "*", "0"},
        {"%2$*1$d", "d", "1"}, {"%0:s", "s", "0"}, {"%(n)x", "x", "n"}, {"%hhu", "hhu", ""}};
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].text, expected[i][0]) << i;
        EXPECT_EQ(list[i].type, expected[i][1]) << i;
        EXPECT_EQ(list[i].argument, expected[i][2]) << i;
    }
}

TEST(PrintfFormat, WhatIsNoConversionStaysOut) {
    // In "x%%d" the two percent signs are taken together; reading on from the second one would
    // find a false %d.
    for (const char* text : {"100 %", "50%-off", "%", "a %q b", "%0d", "%(a b)s", "x%%d",
                             "https://a.example/%2d%20x", "% d"}) {
        EXPECT_TRUE(checks::Conversions(text).empty()) << text;
    }
}

TEST(BraceFormat, PlaceholdersGiveTextAndField) {
    const auto list = checks::Placeholders("{0,-8:N2}{{x}}{name!r}{}{a.b[1]}{} }}{");
    // The field is what selects the argument, without alignment, format or conversion. Each {}
    // gets a number of its own, counted from #1, so that two of them are not taken for the same
    // argument.
    ASSERT_EQ(list.size(), 5u);
    const std::vector<std::pair<std::string, std::string>> expected = {{"{0,-8:N2}", "0"},
                                                                       {"{name!r}", "name"},
                                                                       {"{}", "#1"},
                                                                       {"{a.b[1]}", "a.b[1]"},
                                                                       {"{}", "#2"}};
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].text, expected[i].first) << i;
        EXPECT_EQ(list[i].field, expected[i].second) << i;
    }
}

TEST(BraceFormat, NestedAndIcuFieldsFollowTheirHolder_AndLoneBracesAreCounted) {
    const checks::BraceFormat read =
        checks::ReadBraces("{:{}} {n, plural, one {{x}} other {many}} { }} {0:>{w}");
    std::vector<std::string> fields;
    for (const checks::Placeholder& p : read.placeholders)
        fields.push_back(p.field);
    // "{0:>{w}" never closes: its "{w}" stands alone, its "{" is lone.
    EXPECT_EQ(fields, (std::vector<std::string>{"#1", "#2", "n", "x", "w"}));
    EXPECT_EQ(read.placeholders[0].text, "{:{}}");
    // This is the "}}" after "{ ". The braces of "{{x}}" are not doubled ones: the outer pair
    // holds the plural branch and the inner pair is the placeholder x.
    EXPECT_EQ(read.doubled, 1);
    EXPECT_EQ(read.loneOpen, 2);
    EXPECT_EQ(read.loneClose, 0);
}

TEST(BraceFormat, DeepNestingAndBranchesThatNeverCloseAreReadAsText) {
    // Ten thousand plural levels, well formed: read to a bounded depth,
    // the stack never at risk, the value still one placeholder.
    std::string deep;
    for (int i = 0; i < 10000; ++i)
        deep += "{n, plural, other ";
    // One closing brace for each of the 10000 levels, so the text is balanced.
    deep += "x" + std::string(10000, '}');
    const checks::BraceFormat nested = checks::ReadBraces(deep);
    ASSERT_FALSE(nested.placeholders.empty());
    EXPECT_EQ(nested.placeholders[0].text, deep);
    // A select whose branches never end: its "{b}" stand alone.
    std::string open = "{n, select";
    for (int i = 0; i < 10000; ++i)
        open += " a {b}";
    const checks::BraceFormat text = checks::ReadBraces(open);
    EXPECT_EQ(text.placeholders.size(), 10000u);
    // Only the brace of "{n, select" is left without a partner.
    EXPECT_EQ(text.loneOpen, 1);
}

TEST(PairChecks, AcceleratorsCountSingleMarksOnly) {
    // "&&&x" gives 1: the first two are a literal ampersand and the third marks x. "&;" counts
    // because nothing stands between & and ; to make it an entity.
    struct Case {
        const char* text;
        int marks;
    } cases[] = {{"&File", 1}, {"R&&D", 0}, {"A & B", 0}, {"end&", 0}, {"&amp;&#39;&#x41;", 0},
                 {"&a&b", 2},  {"&&&x", 1}, {"&;", 1}};
    for (const Case& c : cases)
        EXPECT_EQ(checks::Accelerators(c.text), c.marks) << c.text;
}

TEST(CheckIds, ListsParseAndRefuseUnknownWords) {
    checks::Mask mask = 0;
    std::string error;
    ASSERT_TRUE(checks::ParseList("printf,empty", mask, error));
    EXPECT_EQ(mask, checks::Bit(checks::Id::Printf) | checks::Bit(checks::Id::Empty));
    ASSERT_TRUE(checks::ParseList("default,unchanged", mask, error));
    // Equality also shows that a call replaces the mask and doesn't add to it: the Empty bit set
    // by the call before is not among the defaults and must be gone.
    EXPECT_EQ(mask, checks::Defaults() | checks::Bit(checks::Id::Unchanged));
    EXPECT_EQ(checks::Defaults() & checks::Bit(checks::Id::Empty), 0u);
    EXPECT_NE(checks::Defaults() & checks::Bit(checks::Id::Markers), 0u);
    // An empty item, the mere beginning of a name and an empty list are all refused.
    for (const char* wrong : {"printf,,braces", "print", "duplicate-key", ""}) {
        EXPECT_FALSE(checks::ParseList(wrong, mask, error)) << wrong;
    }
    EXPECT_FALSE(checks::ParseList("braces,bogus", mask, error));
    // Only the offending word is given back, not the list, even after a valid word.
    EXPECT_EQ(error, "bogus");
}

} // namespace
