/*
 * Parses bytes and checks what the reader records about them: whether the text is a table at all,
 * where its body starts after a byte-order mark, and whether the last key and value were closed.
 * Text that is no table still parses without an error; the table then carries a line number and a
 * reason, and callers have to look at these.
 */
#include "merge3/TableText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Also used on text that is no table, so success here only means that the bytes could be read.
merge3::TableText Table(const std::string& bytes) {
    merge3::TableText table;
    std::string error;
    EXPECT_TRUE(merge3::TableFromBytes(bytes, table, error)) << error;
    return table;
}

// Files a repository holds beside its tables must not be taken for tables:
// the driver would merge their lines as keys.
TEST(TableText, WhatIsNoTable_IsToldWithItsLine) {
    const struct {
        const char* name;
        std::string bytes;
        std::size_t line; // 0: a table
    } cases[] = {
        {"a table", "/ Menu\r\n\r\nOPEN#Ouvrir#\r\nSAVE#Enregistrer\r\nsous#\r\n", 0},
        {"records on one line, a comment after", "A#1# B#2# / note\nC#3#", 0},
        {"keys in a code page", "\xcf\xf0\xe8#1#\n\xc4\xe0#2#\n", 0},
        {"a bare last key", "A#1#\nB", 0},
        {"an unclosed last value", "A#1#\nB#two\nlines", 0},
        {"a byte-order mark",
         "\xEF\xBB\xBF"
         "A#1#\n",
         0},
        {"empty", "", 0},
        {"comments only", "/ nothing yet\n\n", 0},
        {"CMakeLists.txt", "cmake_minimum_required(VERSION 3.16)\n# the program\nproject(x)\n", 1},
        {"a comment of a build script first", "# the program\nadd_executable(x main.cpp)\n", 1},
        {"requirements.txt", "polib==1.2.0\nrequests==2.31.0\n", 1},
        {"one requirement", "polib==1.2.0\n", 1},
        {"prose", "Read me first.\nIt says #1 on the list.\n", 1},
        {"a record without a key", "A#1#\n#orphan#\n", 2},
        {"a key of two words", "A#1#\nTWO WORDS#2#\n", 2},
        {"a key with a tab", "A#1#\nB\tC#2#\n", 2},
        {"a key across lines", "A#1#\nB\nC#2#\n", 2},
        {"a key with a lone CR", "A#1#\nB\rC#2#\n", 2},
        {"a mark before a comment", "\xEF\xBB\xBF/ c\nA#1#\n", 1},
    };
    for (const auto& c : cases) {
        const merge3::TableText table = Table(c.bytes);
        EXPECT_EQ(table.notTableLine, c.line) << c.name;
        // Reason and line go together: a reason is given exactly when the line is not 0.
        EXPECT_EQ(table.notTableWhy.empty(), c.line == 0) << c.name;
    }
}

TEST(TableText, ByteOrderMark_IsTheFilesNotTheFirstKeys) {
    // The literal is split because A is a hex digit and would be read as part of the escape \xBF.
    const merge3::TableText table = Table("\xEF\xBB\xBF"
                                          "A#1#\nB#2#\n");
    // The mark takes three bytes, so the body starts at offset 3.
    EXPECT_EQ(table.bodyStart, 3u);
    ASSERT_EQ(table.records.size(), 2u);
    EXPECT_EQ(table.Key(0), "A");
    // Offsets count from the start of the file, mark included, not from bodyStart.
    EXPECT_EQ(table.records[0].KeyOffset, 3u);
}

TEST(TableText, KeyClosed_TellsABareKeyFromAnEmptyValue) {
    // B grows by one step per case: no # leaves both flags false, the first # closes the key, the
    // second closes the value. Blanks after the first # close nothing. In the last case the Ctrl-Z
    // ends the table, so the two # behind it do not count and B stays a bare key.
    const struct {
        std::string bytes;
        bool keyClosed, closed;
    } cases[] = {
        {"A#1#\nB", false, false},  {"A#1#\nB#", true, false},  {"A#1#\nB#  ", true, false},
        {"A#1#\nB#x", true, false}, {"A#1#\nB#x#", true, true}, {"A#1#\nB\x1A#x#", false, false},
    };
    for (const auto& c : cases) {
        const merge3::TableText table = Table(c.bytes);
        // Has to stop the test, since records[1] is read next.
        ASSERT_EQ(table.records.size(), 2u) << c.bytes;
        EXPECT_EQ(table.records[1].KeyClosed, c.keyClosed) << c.bytes;
        EXPECT_EQ(table.records[1].Closed, c.closed) << c.bytes;
    }
}

} // namespace
