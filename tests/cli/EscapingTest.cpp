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

TEST(Escaping, ShownName_EscapesTheColonAndLineBreaksThatCouldForgeAFinding) {
    EXPECT_EQ(resmerge::ShownName("fr.txt"), "fr.txt");
    EXPECT_EQ(resmerge::ShownName("a:1: fake\nb.txt"), "a\\x3A1\\x3A fake\\x0Ab.txt");
    EXPECT_EQ(resmerge::ShownName("dir\\x.txt"), "dir\\\\x.txt");
}

TEST(Escaping, JsonString_IsTheShownTextQuoted) {
    EXPECT_EQ(JsonString("a\"b\\c\xFF\n"), "\"a\\\"b\\\\\\\\c\\\\xFF\\\\x0A\"");
}

} // namespace
