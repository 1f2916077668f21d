#pragma once

#include "merge3/TableText.h"
#include "table/KeyIndex.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace merge3 {

// Where each key's records stand in one table: the first by key, the
// others chained from it, so that a key's records are walked in the order
// of the file. A node or a list per key made merge3 of 10,000 keys spend
// its time in page faults (see bench/README.md).
class RecordIndex {
public:
    static constexpr std::uint32_t None = UINT32_MAX;

    explicit RecordIndex(const TableText& table)
        : table_(table), next_(table.records.size(), None) {
        index_.Reserve(table.records.size(), KeyOf());
        for (std::uint32_t i = 0; i < table.records.size(); ++i) {
            const std::uint32_t held = index_.Add(i + 1, KeyOf());
            if (held == 0)
                continue;
            std::uint32_t last = held - 1; // a key held twice: rare, so walked
            while (next_[last] != None)
                last = next_[last];
            next_[last] = i;
        }
    }

    // The first record of the key, or None.
    std::uint32_t First(std::string_view key) const { return index_.Find(key, KeyOf()) - 1; }
    std::uint32_t Next(std::uint32_t i) const { return next_[i]; }
    std::vector<std::size_t> All(std::string_view key) const {
        std::vector<std::size_t> all;
        for (std::uint32_t i = First(key); i != None; i = next_[i])
            all.push_back(i);
        return all;
    }

private:
    struct Keys {
        const TableText* table;
        std::string_view operator()(std::uint32_t item) const { return table->Key(item - 1); }
    };
    Keys KeyOf() const { return {&table_}; }

    const TableText& table_;
    KeyIndex index_; // record + 1
    std::vector<std::uint32_t> next_;
};

} // namespace merge3
