// The compact store behind a list box: every line comes back byte for byte,
// wherever it falls among the blocks.
#include "vcl/LineStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vcl::LineStore;

namespace {

// A line of `size` bytes that differs from its neighbours, NUL and bytes of
// every value included.
std::string LineOf(std::size_t size, std::size_t seed) {
    std::string line(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        line[i] = static_cast<char>((i * 31 + seed * 7) & 0xFF);
    return line;
}

TEST(LineStore, Lines_ComeBackAsAppendedAcrossBlocks) {
    const struct {
        const char* name;
        std::vector<std::size_t> sizes;
    } cases[] = {
        {"empty lines", {0, 0, 0}},
        {"short lines", std::vector<std::size_t>(50'000, 40)},
        {"longest lines fill blocks unevenly",
         {LineStore::MaxLineBytes, 1, LineStore::MaxLineBytes, LineStore::MaxLineBytes,
          LineStore::MaxLineBytes, LineStore::MaxLineBytes, LineStore::MaxLineBytes,
          LineStore::MaxLineBytes, LineStore::MaxLineBytes, 0, LineStore::MaxLineBytes}},
        {"mixed", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::size_t> sizes = c.sizes;
        // An empty list of sizes means computed ones: 100000, 977, 1954, 2931, 908 and so on, with
        // a line of 100000 bytes or more at every 700th.
        if (sizes.empty())
            for (std::size_t i = 0; i < 5'000; ++i)
                sizes.push_back(i * 977 % 3'000 + (i % 700 == 0 ? 100'000 : 0));
        LineStore store;
        // All lines are appended before any is read, so the early ones have to survive the blocks
        // added after them.
        for (std::size_t i = 0; i < sizes.size(); ++i)
            store.Append(LineOf(sizes[i], i));
        ASSERT_EQ(store.Size(), sizes.size()) << c.name;
        for (std::size_t i = 0; i < sizes.size(); ++i)
            ASSERT_EQ(store.Line(i), LineOf(sizes[i], i)) << c.name << ", line " << i;
    }
}

TEST(LineStore, LongerLine_KeepsItsFirstMaxLineBytes) {
    LineStore store;
    const std::string line = LineOf(LineStore::MaxLineBytes + 10, 3);
    store.Append(line);
    // A line after the cut one shows that the dropped bytes do not shift what follows.
    store.Append("next");
    EXPECT_EQ(store.Line(0), line.substr(0, LineStore::MaxLineBytes));
    EXPECT_EQ(store.Line(1), "next");
}

TEST(LineStore, Clear_EmptiesItAndItStoresAgain) {
    LineStore store;
    // 30,000 lines of 100 bytes make 3,000,000 bytes to let go of.
    for (int i = 0; i < 30'000; ++i)
        store.Append(LineOf(100, static_cast<std::size_t>(i)));
    store.Clear();
    EXPECT_EQ(store.Size(), 0u);
    // Numbering starts again at 0 after a clear.
    store.Append("again");
    ASSERT_EQ(store.Size(), 1u);
    EXPECT_EQ(store.Line(0), "again");
}

} // namespace
