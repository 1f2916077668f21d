#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// Each key once, as the number of the item that holds it: open addressing
// over 32-bit numbers (0 an empty cell), the keys left where their items
// keep them and asked for through `keyOf(number)` on every call, so the
// index holds no pointer into its owner. The commands' tables of 10,000
// keys spent their time in page faults with a node per key (see
// bench/README.md); this takes 4 bytes a cell, at most half of them full.
class KeyIndex {
public:
    // Room for `items` without growing.
    void Reserve(std::size_t items, const auto& keyOf) {
        std::size_t size = 16;
        while (size < 2 * items)
            size *= 2;
        if (size <= cells_.size())
            return;
        std::vector<std::uint32_t> old(size, 0);
        old.swap(cells_);
        for (const std::uint32_t item : old)
            if (item != 0)
                cells_[EmptyCellOf(keyOf(item))] = item;
    }

    // The item that holds `key`, or 0.
    std::uint32_t Find(std::string_view key, const auto& keyOf) const {
        if (cells_.empty())
            return 0;
        for (std::size_t at = Hash(key);; at = Next(at)) {
            const std::uint32_t item = cells_[at];
            if (item == 0 || keyOf(item) == key)
                return item;
        }
    }

    // Adds `item` (not 0) under its key, unless an item holds that key
    // already: then that item, and nothing is added; else 0.
    std::uint32_t Add(std::uint32_t item, const auto& keyOf) {
        Reserve(count_ + 1, keyOf);
        const std::string_view key = keyOf(item);
        std::size_t at = Hash(key);
        for (; cells_[at] != 0; at = Next(at))
            if (keyOf(cells_[at]) == key)
                return cells_[at];
        cells_[at] = item;
        ++count_;
        return 0;
    }

private:
    std::size_t Hash(std::string_view key) const {
        return std::hash<std::string_view>()(key) & (cells_.size() - 1);
    }
    std::size_t Next(std::size_t at) const { return (at + 1) & (cells_.size() - 1); }
    std::size_t EmptyCellOf(std::string_view key) const {
        std::size_t at = Hash(key);
        while (cells_[at] != 0)
            at = Next(at);
        return at;
    }

    std::vector<std::uint32_t> cells_;
    std::size_t count_ = 0;
};
