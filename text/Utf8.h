#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 as Unicode's table 3-7 has it: no overlong forms, no surrogates,
// nothing above U+10FFFF. The one decoder of the program: the scan of a
// file, the conversion to widget text and resmerge's escaping all take their
// rules from here.
namespace text {

// What a first byte says of its sequence: how many bytes it has (0 when the
// byte starts none) and the range its second byte must fall in; every later
// byte is a continuation, 0x80 to 0xBF.
struct Utf8Lead {
    int length = 0;
    unsigned char lo = 0x80, hi = 0xBF;
};

constexpr Utf8Lead LeadOf(unsigned char b) {
    if (b < 0x80)
        return {1};
    if (b >= 0xC2 && b <= 0xDF)
        return {2};
    if (b >= 0xE0 && b <= 0xEF)
        return {3, static_cast<unsigned char>(b == 0xE0 ? 0xA0 : 0x80),
                static_cast<unsigned char>(b == 0xED ? 0x9F : 0xBF)};
    if (b >= 0xF0 && b <= 0xF4)
        return {4, static_cast<unsigned char>(b == 0xF0 ? 0x90 : 0x80),
                static_cast<unsigned char>(b == 0xF4 ? 0x8F : 0xBF)};
    return {};
}

// The length of the valid sequence that `bytes` starts with, and in `c` the
// character it stands for; 0 when `bytes` starts with none.
std::size_t DecodeUtf8(std::string_view bytes, char32_t& c);

// Steps back from `cut` to the start of the UTF-8 sequence it falls in, so
// that bytes cut there end in whole characters.
constexpr std::size_t CharStart(std::string_view bytes, std::size_t cut) {
    for (int i = 0; i < 3 && cut > 0 && cut < bytes.size() &&
                    (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80;
         ++i)
        --cut;
    return cut;
}

// Appends the UTF-8 of `c`, which is no surrogate and at most U+10FFFF.
void AppendUtf8(std::string& out, char32_t c);

// Whether a stream of bytes is valid UTF-8, fed in pieces as they are read:
// the line of the first byte that is not, and how much of it is UTF-8 and how
// much is not. A byte-order mark is valid UTF-8 like any other character.
class Utf8Scan {
public:
    // A sequence may run on from one piece into the next.
    void Feed(std::string_view bytes);
    // The input ends: a sequence cut off by the end is not UTF-8.
    void Finish();

    bool Valid() const { return faultLine_ == 0; }
    // Counting from 1, lines ended by LF; 0 while every byte fed is valid.
    std::size_t FaultLine() const { return faultLine_; }
    // Valid sequences of two bytes or more, and the bytes that belong to no
    // valid sequence: those TextFromBytes shows as one escape each. Whether
    // a table of these bytes is UTF-8 is TableEncoding::Of's to say.
    std::size_t Sequences() const { return sequences_; }
    std::size_t InvalidBytes() const { return invalid_; }

private:
    void Fault(std::size_t invalidBytes);

    std::size_t line_ = 1;
    int pending_ = 0;                     // continuation bytes the open sequence still needs
    int taken_ = 0;                       // bytes of the open sequence so far
    unsigned char lo_ = 0x80, hi_ = 0xBF; // range of its next continuation byte
    std::size_t faultLine_ = 0;
    std::size_t sequences_ = 0;
    std::size_t invalid_ = 0;
};

} // namespace text
