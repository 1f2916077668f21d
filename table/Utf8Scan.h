#pragma once

#include <cstddef>
#include <string_view>

// Whether a stream of bytes is valid UTF-8 (Unicode table 3-7: no overlong
// forms, no surrogates, nothing above U+10FFFF), fed in pieces as they are
// read, and the line of the first byte that is not. A byte-order mark is
// valid UTF-8 like any other character.
class Utf8Scan {
public:
    // A sequence may run on from one piece into the next.
    void Feed(std::string_view bytes);
    // The input ends: a sequence cut off by the end is not UTF-8.
    void Finish();

    bool Valid() const { return faultLine_ == 0; }
    // Valid so far, and no sequence left open by the bytes fed.
    bool AtCharacterEnd() const { return Valid() && pending_ == 0; }
    // Counting from 1, lines ended by LF; 0 while every byte fed is valid.
    std::size_t FaultLine() const { return faultLine_; }

private:
    std::size_t line_ = 1;
    int pending_ = 0;                     // continuation bytes the open sequence still needs
    unsigned char lo_ = 0x80, hi_ = 0xBF; // range of its next continuation byte
    std::size_t faultLine_ = 0;
};

// The line (from 1) of the first byte of `bytes` that is not valid UTF-8, or
// 0 when they all are.
std::size_t FirstNonUtf8Line(std::string_view bytes);

// The length of the valid UTF-8 sequence that `bytes` starts with, or 0.
std::size_t Utf8SequenceLength(std::string_view bytes);
