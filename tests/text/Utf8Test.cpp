// Whether bytes are UTF-8 and where they stop being it, alone and fed in
// pieces; the one decoder on the same cases.
#include "text/Utf8.h"
#include "tests/support/Utf8Cases.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <string_view>

using testing_support::Utf8Cases;
using namespace text;

namespace {

// The line of the first byte of `bytes` that is not valid UTF-8; 0 when
// they all are.
std::size_t FirstNonUtf8Line(std::string_view bytes) {
    Utf8Scan scan;
    scan.Feed(bytes);
    scan.Finish();
    return scan.FaultLine();
}

TEST(Utf8Scan, FirstNonUtf8Line_OfEachCase) {
    for (const auto& c : Utf8Cases)
        EXPECT_EQ(FirstNonUtf8Line(c.bytes), c.line) << c.name;
}

// A read buffer may end anywhere, inside a sequence too.
TEST(Utf8Scan, FedInTwoPiecesSplitAnywhere_GivesTheSameLine) {
    for (const auto& c : Utf8Cases) {
        for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            Utf8Scan scan;
            scan.Feed(std::string_view(c.bytes).substr(0, cut));
            scan.Feed(std::string_view(c.bytes).substr(cut));
            scan.Finish();
            EXPECT_EQ(scan.FaultLine(), c.line) << c.name << " cut at " << cut;
            EXPECT_EQ(scan.Valid(), c.line == 0) << c.name;
            EXPECT_EQ(scan.Sequences(), c.sequences) << c.name << " cut at " << cut;
            EXPECT_EQ(scan.InvalidBytes(), c.invalid) << c.name << " cut at " << cut;
        }
    }
}

// Every byte the decoder cannot start a character with is one invalid byte of
// the scan, and every character of two bytes or more one sequence: the counts
// that decide a table's encoding are the escapes the user would see.
TEST(Utf8Scan, Counts_AgreeWithTheDecoderOnRandomBytes) {
    std::mt19937 rng(8);
    std::uniform_int_distribution<int> length(0, 40), kind(0, 3), byte(0, 255), tail(0x80, 0xBF);
    const unsigned char leads[] = {0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xC0, 0xF5};
    std::uniform_int_distribution<std::size_t> lead(0, std::size(leads) - 1);
    for (int i = 0; i < 20000; ++i) {
        std::string s;
        for (int n = length(rng); n > 0; --n) {
            const int k = kind(rng);
            s += static_cast<char>(k == 0 ? byte(rng) : k == 1 ? leads[lead(rng)] : tail(rng));
        }
        std::size_t sequences = 0, invalid = 0;
        for (std::string_view rest = s; !rest.empty();) {
            char32_t c = 0;
            const std::size_t n = DecodeUtf8(rest, c);
            sequences += n >= 2;
            invalid += n == 0;
            rest.remove_prefix(n == 0 ? 1 : n);
        }
        Utf8Scan scan;
        scan.Feed(s);
        scan.Finish();
        ASSERT_EQ(scan.Sequences(), sequences) << i;
        ASSERT_EQ(scan.InvalidBytes(), invalid) << i;
        ASSERT_EQ(scan.Valid(), invalid == 0) << i;
    }
}

// The decoder takes a string whole exactly when the scan finds it valid, and
// the characters it gives are written back as the same bytes.
TEST(DecodeUtf8, AgreesWithTheScanAndRoundTrips) {
    for (const auto& c : Utf8Cases) {
        std::string_view rest = c.bytes;
        std::string again;
        char32_t decoded = 0;
        while (!rest.empty()) {
            const std::size_t n = DecodeUtf8(rest, decoded);
            if (n == 0)
                break;
            AppendUtf8(again, decoded);
            rest.remove_prefix(n);
        }
        EXPECT_EQ(rest.empty(), c.line == 0) << c.name;
        EXPECT_EQ(again, c.bytes.substr(0, c.bytes.size() - rest.size())) << c.name;
    }
    char32_t c = 0;
    EXPECT_EQ(DecodeUtf8("\xf0\x9f\x98\x80", c), 4u);
    EXPECT_EQ(c, U'\U0001F600');
    EXPECT_EQ(DecodeUtf8("\xe2\x82\xac!", c), 3u);
    EXPECT_EQ(c, U'\u20ac');
    EXPECT_EQ(DecodeUtf8("", c), 0u);
}

} // namespace
