// Whether bytes are UTF-8 and where they stop being it, alone and fed in
// pieces; the one decoder on the same cases.
#include "text/Utf8.h"
#include "tests/support/Utf8Cases.h"

#include <gtest/gtest.h>

#include <string>

using testing_support::Utf8Cases;
using namespace text;

namespace {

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
        }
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
