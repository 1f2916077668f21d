#pragma once

#include <cstddef>
#include <string>

// Byte strings that are UTF-8 or stop being it, with the line where they stop.
namespace testing_support {

struct Utf8Case {
    const char* name;
    std::string bytes;
    std::size_t line; // of the first byte that is not UTF-8, 0 for none
};

inline const Utf8Case Utf8Cases[] = {
    {"Empty", "", 0},
    {"Ascii", "A#one#\r\nB#two#\r\n", 0},
    {"ByteOrderMark",
     "\xef\xbb\xbf"
     "A#caf\xc3\xa9#",
     0},
    {"FourByte", "A#\xf0\x9f\x98\x80#", 0},
    {"Nul", std::string("A#\0#", 4), 0},
    {"Latin1OnLineThree", "A#1#\nB#2#\nC#caf\xe9#\nD#\xff#", 3},
    {"LoneContinuation", "\x80", 1},
    {"Overlong", "A\n\xc0\x80", 2},
    {"EncodedSurrogate", "\xed\xa0\x80", 1},
    {"AboveUnicode", "\xf4\x90\x80\x80", 1},
    {"CutByLineEnd", "A\n\xc3\nB", 2},
    {"CutByEndOfInput", "A\nB\n\xe2\x82", 3},
    {"Utf8ThenLegacy", "\xc3\xa9\n\xe9", 2},
};

} // namespace testing_support
