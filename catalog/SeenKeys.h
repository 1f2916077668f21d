#pragma once

#include "table/KeyIndex.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace catalog {

// Each key once, with the line it first stood at, for the readers of the
// exchange formats: a key twice is refused naming both. The keys are kept
// back to back, not a node each, for the allocations (bench/README.md,
// "Figures behind the code").
class SeenKeys {
public:
    // Room for `expected` keys from the start: grown by doubling, the list
    // and its cells touch more pages.
    explicit SeenKeys(std::size_t expected) {
        keys_.reserve(expected);
        index_.Reserve(expected, [](std::uint32_t) { return std::string_view(); });
    }

    // The line `key` stood at before, or 0 when it is new.
    long Add(std::string_view key, long line);

private:
    struct Key {
        std::size_t at, size;
        long line;
    };

    std::string_view KeyOf(const Key& k) const {
        return std::string_view(bytes_).substr(k.at, k.size);
    }

    std::string bytes_;
    std::vector<Key> keys_;
    KeyIndex index_; // key + 1
};

} // namespace catalog
