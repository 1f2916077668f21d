#pragma once

#include <cstddef>
#include <string>

// Byte strings that are UTF-8 or stop being it, with the line where they stop
// and how many valid sequences (of two bytes or more) and invalid bytes they
// hold, counted by hand as the decoder reads: a sequence cut short leaves
// each of its bytes invalid.
namespace testing_support {

struct Utf8Case {
    const char* name;
    std::string bytes;
    std::size_t line; // of the first byte that is not UTF-8, 0 for none
    std::size_t sequences;
    std::size_t invalid;
};

inline const Utf8Case Utf8Cases[] = {
    {"Empty", "", 0, 0, 0},
    {"Ascii", "A#one#\r\nB#two#\r\n", 0, 0, 0},
    {"ByteOrderMark",
     "\xef\xbb\xbf"
     "A#caf\xc3\xa9#",
     0, 2, 0},
    {"FourByte", "A#\xf0\x9f\x98\x80#", 0, 1, 0},
    {"Nul", std::string("A#\0#", 4), 0, 0, 0},
    {"Latin1OnLineThree", "A#1#\nB#2#\nC#caf\xe9#\nD#\xff#", 3, 0, 2},
    {"LoneContinuation", "\x80", 1, 0, 1},
    {"Overlong", "A\n\xc0\x80", 2, 0, 2},
    {"EncodedSurrogate", "\xed\xa0\x80", 1, 0, 3},
    {"AboveUnicode", "\xf4\x90\x80\x80", 1, 0, 4},
    {"CutByLineEnd", "A\n\xc3\nB", 2, 0, 1},
    {"CutByEndOfInput", "A\nB\n\xe2\x82", 3, 0, 2},
    {"Utf8ThenLegacy", "\xc3\xa9\n\xe9", 2, 1, 1},
    {"ThreeByteCutThenValid", "\xe2\x82\xc3\xa9\xe2\x82\xac", 1, 2, 2},
    {"Utf8WithStrayBytes", "\xc3\xa9t\xc3\xa9\n\xe9t\xc3\xa9", 2, 3, 1},
};

} // namespace testing_support
