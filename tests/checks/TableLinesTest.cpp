/*
 * Checks how a table's raw lines are read: which ones are git's conflict markers, which checks an
 * ignore comment names as a bit mask, and how both keep their line numbers while a table arrives
 * in blocks. The first two tests call the parsers on single lines. The last goes through
 * TableLines in order: Feed for each block, Finish, then the queries, and DropBefore at the end.
 */
#include "checks/TableLines.h"

#include <gtest/gtest.h>

namespace {

using checks::Bit;
using checks::Id;

// A marker is seven equal characters at the very start of a line, followed by its end or a space.
// Six, eight, or a letter straight after them make it ordinary text.
TEST(TableLines, ConflictMarkersAreGitsLinesOfSizeSeven) {
    struct Case {
        const char* line;
        bool marker;
    } cases[] = {
        {"<<<<<<< ours", true},  {"<<<<<<< HEAD:fr.txt", true},
        {"|||||||", true},       {"||||||| base", true},
        {"=======", true},       {">>>>>>> theirs", true},
        {">>>>>>>", true},       {"<<<<<<<<", false},
        {"========", false},     {"======", false},
        {" =======", false},     {"=======x", false},
        {"<<<<<<<ours", false},  {"<<<<<<=", false},
        {"KEY#=======#", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checks::IsConflictMarker(c.line), c.marker) << c.line;
}

TEST(TableLines, IgnoreCommentsNameChecksAndNothingElse) {
    checks::Mask ids = 0;
    std::vector<std::string> unknown;
    ASSERT_TRUE(
        checks::ParseIgnore("  /resmerge: ignore printf, braces\taccelerator", ids, &unknown));
    EXPECT_EQ(ids, Bit(Id::Printf) | Bit(Id::Braces) | Bit(Id::Accelerator));
    EXPECT_TRUE(unknown.empty());
    ASSERT_TRUE(checks::ParseIgnore("/ resmerge: ignore prinft markers", ids, &unknown));
    // The mask still held three other bits before this call, so ParseIgnore sets it afresh instead
    // of adding to it. An unknown name does not make the call fail.
    EXPECT_EQ(ids, Bit(Id::Markers));
    EXPECT_EQ(unknown, std::vector<std::string>{"prinft"});
    for (const char* other : {"/ resmerge: ignored printf", "/ a comment: ignore printf",
                              "KEY#/ resmerge: ignore printf#", "/ resmerge ignore printf"}) {
        EXPECT_FALSE(checks::ParseIgnore(other, ids)) << other;
    }
}

// Fed a byte at a time and whole, as the reader's blocks may cut it anywhere.
TEST(TableLines, MarkersAndIgnoresKeepTheirLinesAcrossBlocks) {
    const std::string table = "A#1#\r\n"
                              "<<<<<<< ours\r\n"
                              "B#2#\r\n"
                              "=======\r\n"
                              "/ resmerge: ignore printf\r\n"
                              "/ resmerge: ignore braces\r\n"
                              "B#%s{0}#\r\n"
                              ">>>>>>> theirs\r\n"
                              "C#3#\x1A\n=======\n";
    for (const std::size_t block : {std::size_t{1}, std::size_t{7}, table.size()}) {
        checks::TableLines lines;
        for (std::size_t at = 0; at < table.size(); at += block)
            lines.Feed(std::string_view(table).substr(at, block));
        lines.Finish();
        // The table holds a fourth marker, but it stands after the \x1A byte, which ends the
        // table.
        ASSERT_EQ(lines.Markers().size(), 3u) << block;
        EXPECT_EQ(lines.Markers()[0].line, 2);
        EXPECT_EQ(lines.Markers()[0].text, "<<<<<<< ours");
        EXPECT_EQ(lines.Markers()[1].line, 4);
        EXPECT_EQ(lines.Markers()[2].line, 8);
        EXPECT_EQ(lines.IgnoredAt(7), Bit(Id::Printf) | Bit(Id::Braces)) << block;
        EXPECT_EQ(lines.IgnoredAt(6), Bit(Id::Printf)) << block;
        EXPECT_EQ(lines.IgnoredAt(8), 0u) << block;
        lines.DropBefore(8);
        EXPECT_EQ(lines.IgnoredAt(7), 0u) << block;
    }
}

} // namespace
