#include "cli/Escaping.h"

#include <gtest/gtest.h>

namespace {

using resmerge::JsonString;
using resmerge::Shown;

TEST(Escaping, Shown_EscapesWhatIsNotPrintableUtf8) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain KEY_1", "plain KEY_1"},
        {"back\\slash", "back\\\\slash"},
        {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
         "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"tab\tnl\ncr\rnul" + std::string(1, '\0') + "del\x7F",
         "tab\\x09nl\\x0Acr\\x0Dnul\\x00del\\x7F"},
        {"bad\xFF\xC3(", "bad\\xFF\\xC3("},
        {"\xC0\xAF", "\\xC0\\xAF"},                // overlong "/"
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},       // a surrogate
        {"\xC2\x85", "\\xC2\\x85"},                // a C1 control
        {"rl\xE2\x80\xAEo", "rl\\xE2\\x80\\xAEo"}, // a right-to-left override
        {"\xEF\xBB\xBFK", "\\xEF\\xBB\\xBFK"},     // a byte-order mark
    };
    for (const auto& [bytes, shown] : cases)
        EXPECT_EQ(Shown(bytes), shown) << shown;
    EXPECT_EQ(Shown("say \"hi\"", true), "say \\\"hi\\\"");
    EXPECT_EQ(Shown("say \"hi\""), "say \"hi\"");
}

// Every character of Unicode's category Cf, and the line and paragraph
// separators, at the edges of their ranges; printable neighbours stay.
TEST(Escaping, Shown_EscapesInvisibleAndBidiFormatCharacters) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"K\xE2\x80\x8B"
         "EY",
         "K\\xE2\\x80\\x8BEY"},                                   // U+200B zero width space
        {"\xD8\x9C", "\\xD8\\x9C"},                               // U+061C Arabic letter mark
        {"\xC2\xAD", "\\xC2\\xAD"},                               // U+00AD soft hyphen
        {"\xE2\x81\xA0", "\\xE2\\x81\\xA0"},                      // U+2060 word joiner
        {"\xE2\x81\xA6", "\\xE2\\x81\\xA6"},                      // U+2066 left-to-right isolate
        {"\xE2\x81\xAF", "\\xE2\\x81\\xAF"},                      // U+206F, end of a range
        {"\xE2\x80\xA8", "\\xE2\\x80\\xA8"},                      // U+2028 line separator
        {"\xE2\x80\xA9", "\\xE2\\x80\\xA9"},                      // U+2029 paragraph separator
        {"\xEF\xBF\xBB", "\\xEF\\xBF\\xBB"},                      // U+FFFB
        {"\xF3\xA0\x80\x81", "\\xF3\\xA0\\x80\\x81"},             // U+E0001 language tag
        {"\xF3\xA0\x81\xBF", "\\xF3\\xA0\\x81\\xBF"},             // U+E007F cancel tag
        {"\xF0\x9D\x85\xB3", "\\xF0\\x9D\\x85\\xB3"},             // U+1D173 musical symbol
        {"\xC2\xAC\xC2\xAE", "\xC2\xAC\xC2\xAE"},                 // U+00AC, U+00AE: signs
        {"\xD8\x9B\xD8\x9D", "\xD8\x9B\xD8\x9D"},                 // U+061B, U+061D: printed
        {"\xE2\x80\x90\xE2\x81\x9F", "\xE2\x80\x90\xE2\x81\x9F"}, // U+2010, U+205F
        {"\xF3\xA0\x82\x80", "\xF3\xA0\x82\x80"},                 // U+E0080: not Cf
    };
    for (const auto& [bytes, shown] : cases)
        EXPECT_EQ(Shown(bytes), shown) << shown;
    EXPECT_NE(Shown("K\xE2\x80\x8B"
                    "EY"),
              Shown("KEY"));
    EXPECT_EQ(resmerge::ShownName("a\xE2\x80\x8F.txt"), "a\\xE2\\x80\\x8F.txt");
}

// A log line keeps the window's words; only a beginning that reads as
// NAME:LINE: loses its first colon.
TEST(Escaping, ShownLogLine_KeepsTheWordsButNeverStartsLikeAFinding) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Merging: ", "Merging: "},
        {"Cannot open input file: /t/a:1:b.txt", "Cannot open input file: /t/a:1:b.txt"},
        {"base.txt:1: conflict: X", "base.txt\\x3A1: conflict: X"},
        {"a b:22:", "a b\\x3A22:"},
        {":7: x", "\\x3A7: x"},
        {"at 10:30: done", "at 10\\x3A30: done"},
        {"at 10:30 sharp", "at 10:30 sharp"},
        {"x:1", "x:1"},
        {"x::", "x::"},
        {"+++ \x1B[2J\nf.txt:1: y", "+++ \\x1B[2J\\x0Af.txt\\x3A1: y"},
        {"K\xE2\x80\x8B", "K\\xE2\\x80\\x8B"},
    };
    for (const auto& [line, shown] : cases)
        EXPECT_EQ(resmerge::ShownLogLine(line), shown) << line;
}

TEST(Escaping, ShownName_EscapesTheColonAndLineBreaksThatCouldForgeAFinding) {
    EXPECT_EQ(resmerge::ShownName("fr.txt"), "fr.txt");
    EXPECT_EQ(resmerge::ShownName("a:1: fake\nb.txt"), "a\\x3A1\\x3A fake\\x0Ab.txt");
    EXPECT_EQ(resmerge::ShownName("dir\\x.txt"), "dir\\\\x.txt");
}

TEST(Escaping, JsonString_IsTheShownTextQuoted) {
    EXPECT_EQ(JsonString("a\"b\\c\xFF\n"), "\"a\\\"b\\\\\\\\c\\\\xFF\\\\x0A\"");
}

} // namespace
