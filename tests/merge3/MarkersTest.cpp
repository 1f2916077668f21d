#include "merge3/Markers.h"

#include <gtest/gtest.h>

namespace {

TEST(Markers, FirstMarkerLine_FindsGitsOpeningAndClosingLinesOnly) {
    const struct {
        const char* text;
        std::size_t line;
    } cases[] = {
        {"A#1#\n", 0},
        {"A#1#\n<<<<<<< HEAD\nA#2#\n=======\nA#3#\n>>>>>>> b\n", 2},
        {"A#1#\r\n<<<<<<<\r\n", 2},
        {"A#x\n=======\n#\n", 0}, // an underline in a value
        {"A#<<<<<<< not at a line start#", 0},
        {"A#x\n<<<<<<y\n#", 0},        // six, then no space
        {"A#1#\n>>>>>>>>> theirs", 2}, // a larger marker size
        {"\n\n<<<<<<<<<<<<<<<x\n", 0}, // no space after the run
    };
    for (const auto& c : cases)
        EXPECT_EQ(merge3::FirstMarkerLine(c.text), c.line) << c.text;
}

} // namespace
