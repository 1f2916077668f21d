/*
 * Makes the inputs in two ways: an exhaustive list of the shortest strings, and a repeatable list
 * of longer random mixes. RandomStrings owns one seeded generator and lends it to RandomBytes for
 * each string, so every string continues the sequence where the last one stopped. Changing how
 * many draws RandomBytes makes therefore changes all the strings that follow.
 */
#pragma once

#include <random>
#include <string>
#include <vector>

// Byte strings for round-trip tests of the byte <-> text conversion.
namespace testing_support {

// Random strings that hit the interesting parts often: valid multi-byte
// sequences, the characters an editor rewrites, lone lead and continuation
// bytes, ASCII controls.
inline std::string RandomBytes(std::mt19937& rng) {
    // The NUL piece is built by count, because the literal "\0" would convert to an empty string.
    static const std::vector<std::string> pieces = {"a",
                                                    "#",
                                                    "\n",
                                                    "\r",
                                                    "\r\n",
                                                    std::string(1, '\0'),
                                                    "\t",
                                                    "\x1a",
                                                    "\xc3\xa9",
                                                    "\xe2\x82\xac",
                                                    "\xf0\x9f\x98\x80",
                                                    "\xe2\x80\xa8",
                                                    "\xe2\x80\xa9",
                                                    "\xef\xb7\x90",
                                                    "\xef\xb7\x91",
                                                    "\xef\xbb\xbf",
                                                    "\xc2\xa0",
                                                    "\xef\xbf\xbc",
                                                    "\xed\xa0\x80",
                                                    "\xed\xb3\x80",
                                                    "\xc0\x80",
                                                    "\xf4\x90\x80\x80",
                                                    "\x80",
                                                    "\xff",
                                                    "\xe2\x82",
                                                    "\xf0\x9f",
                                                    "\xc3"};
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<int> kind(0, 2);
    std::uniform_int_distribution<int> byte(0, 255);
    // Both bounds of the distribution are inclusive, hence the minus one.
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    std::string s;
    // The drawn length counts steps, not bytes: 0 gives an empty string, and 40 steps of four-byte
    // pieces give 160 bytes.
    for (int i = length(rng); i > 0; --i) {
        // One step in three adds a raw byte, which may split or complete the sequence around it.
        if (kind(rng) == 0)
            s += static_cast<char>(byte(rng));
        else
            s += pieces[piece(rng)];
    }
    return s;
}

// Every string of zero, one or two bytes, 65793 in all. The empty one comes first, byte a is at 1
// + a, and the pair a, b at 257 + 256 * a + b.
inline std::vector<std::string> AllShortStrings() {
    std::vector<std::string> all;
    all.reserve(1 + 256 + 65536);
    all.emplace_back();
    for (int a = 0; a < 256; ++a)
        all.emplace_back(1, static_cast<char>(a));
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b)
            all.push_back({static_cast<char>(a), static_cast<char>(b)});
    }
    return all;
}

// The fixed seed makes a failure repeatable, and a larger count only appends to the strings of a
// smaller one.
inline std::vector<std::string> RandomStrings(int count) {
    std::mt19937 rng(20240611);
    std::vector<std::string> all;
    for (int i = 0; i < count; ++i)
        all.push_back(RandomBytes(rng));
    return all;
}

} // namespace testing_support
