#include "table/EntryTable.h"

#include <utility>

EntryTable::EntryTable() = default;

std::uint16_t EntryTable::TagOf(std::string_view key) {
    // FNV-1a over the key, folded to 16 bits with the low bit forced on so
    // that no key's tag equals the 0 of a free slot. Sixteen bits keep eight
    // tags in one vector compare while a miss still meets a false match in
    // only about one slot in 32,000.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : key) {
        hash ^= c;
        hash *= 16777619u;
    }
    return static_cast<std::uint16_t>((hash ^ (hash >> 16)) | 1u);
}

void EntryTable::Empty() {
    for (int i = 0; i < MaxEntries; ++i) {
        keys_[i].clear();
        values_[i].clear();
        tags_[i] = 0;
    }
    entryCount_ = 0;
}

bool EntryTable::Contains(std::string_view key) const {
    if (key.empty())
        return false;
    const std::uint16_t tag = TagOf(key);
    // Blocks of fingerprints are compared without a branch per slot, which
    // the compiler turns into vector compares; only a block with a hit looks
    // at the keys themselves.
    constexpr int Block = 80;
    static_assert(MaxEntries % Block == 0);
    for (int base = 0; base < MaxEntries; base += Block) {
        unsigned hits = 0;
        for (int j = 0; j < Block; ++j)
            hits |= static_cast<unsigned>(tags_[base + j] == tag);
        if (hits == 0)
            continue;
        for (int j = 0; j < Block; ++j) {
            const int i = base + j;
            if (tags_[i] == tag && keys_[i] == key)
                return true;
        }
    }
    return false;
}

bool EntryTable::Replace(int n, std::string value) {
    if (!IsFilled(n))
        return false;
    values_[n] = std::move(value);
    return true;
}

bool EntryTable::Revert(int n) {
    if (!IsFilled(n))
        return false;
    values_[n] = origValues_[n];
    return true;
}

bool EntryTable::Fill::Store(std::string key, std::string value) {
    if (!CanStore(key))
        return false;
    EntryTable& t = table_;
    t.tags_[next_] = TagOf(key);
    t.keys_[next_] = std::move(key);
    t.origValues_[next_] = value;
    t.values_[next_] = std::move(value);
    ++next_;
    return true;
}
