#pragma once

#include "merge3/TableText.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace merge3 {

// Where each key's records stand in one table: the first in a hash table
// of record numbers (open addressing), the others chained from it, so that
// a key's records are walked in the order of the file. A node or a list per
// key made merge3 of 10,000 keys spend its time in page faults (see
// bench/README.md): this takes 4 bytes a slot and 4 a record.
class RecordIndex {
public:
    static constexpr std::uint32_t None = UINT32_MAX;

    explicit RecordIndex(const TableText& table)
        : table_(table), next_(table.records.size(), None) {
        std::size_t size = 16;
        while (size < 2 * table.records.size())
            size *= 2;
        slots_.assign(size, None);
        for (std::uint32_t i = 0; i < table.records.size(); ++i) {
            std::uint32_t& slot = slots_[SlotOf(table.Key(i))];
            if (slot == None) {
                slot = i;
                continue;
            }
            std::uint32_t last = slot; // a key held twice: rare, so walked
            while (next_[last] != None)
                last = next_[last];
            next_[last] = i;
        }
    }

    // The first record of the key, or None.
    std::uint32_t First(std::string_view key) const { return slots_[SlotOf(key)]; }
    std::uint32_t Next(std::uint32_t i) const { return next_[i]; }
    std::vector<std::size_t> All(std::string_view key) const {
        std::vector<std::size_t> all;
        for (std::uint32_t i = First(key); i != None; i = next_[i])
            all.push_back(i);
        return all;
    }

private:
    // The slot of the key, or the empty one where it would go.
    std::size_t SlotOf(std::string_view key) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = std::hash<std::string_view>()(key) & mask;
        while (slots_[at] != None && table_.Key(slots_[at]) != key)
            at = (at + 1) & mask;
        return at;
    }

    const TableText& table_;
    std::vector<std::uint32_t> slots_;
    std::vector<std::uint32_t> next_;
};

} // namespace merge3
