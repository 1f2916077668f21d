#include "merge3/Markers.h"

#include <gtest/gtest.h>

namespace {

TEST(Markers, FirstMarkerLine_FindsGitsOpeningAndClosingLinesOnly) {
    const struct {
        const char* text;
        std::size_t line;
        int size = 7;
    } cases[] = {
        {"A#1#\n", 0},
        {"A#1#\n<<<<<<< HEAD\nA#2#\n=======\nA#3#\n>>>>>>> b\n", 2},
        {"A#1#\r\n<<<<<<<\r\n", 2},
        {"A#x\n=======\n#\n", 0}, // an underline in a value
        {"A#<<<<<<< not at a line start#", 0},
        {"A#x\n<<<<<<y\n#", 0},        // six, then no space
        {"A#1#\n>>>>>>>>> theirs", 2}, // a larger marker size
        {"\n\n<<<<<<<<<<<<<<<x\n", 0}, // no space after the run
        {"A#1#\n<<< ours\nA#2#\n>>> theirs\n", 0},
        {"A#1#\n<<< ours\nA#2#\n>>> theirs\n", 2, 3}, // conflict-marker-size=3
        {"A#1#\n<<<<<<< HEAD\n", 0, 9},
        {"\xEF\xBB\xBF<<<<<<< ours\nA#1#\n", 1}, // an editor shows no mark before it
    };
    for (const auto& c : cases)
        EXPECT_EQ(merge3::FirstMarkerLine(c.text, c.size), c.line) << c.text << " size " << c.size;
}

} // namespace
