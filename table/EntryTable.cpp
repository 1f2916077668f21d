#include "table/EntryTable.h"

#include <algorithm>
#include <functional>
#include <utility>

EntryTable::EntryTable() = default;

std::size_t EntryTable::HashOf(std::string_view key) {
    return std::hash<std::string_view>{}(key);
}

// The top bits of the hash, above the slot bits of a cell; the low bits
// of the hash pick the cell.
std::uint32_t EntryTable::TagOf(std::size_t hash) {
    constexpr int TagBits = 32 - SlotBits;
    return static_cast<std::uint32_t>(hash >> (sizeof(std::size_t) * 8 - TagBits)) << SlotBits;
}

std::size_t EntryTable::FindCell(std::string_view key, std::size_t hash) const {
    const std::uint32_t tag = TagOf(hash);
    for (std::size_t cell = hash & (IndexCells - 1);; cell = (cell + 1) & (IndexCells - 1)) {
        const std::uint32_t entry = index_[cell];
        if (entry == 0)
            return cell;
        if ((entry & ~SlotMask) == tag && keys_[(entry & SlotMask) - 1] == key)
            return cell;
    }
}

// A key already indexed keeps its first slot: a later slot with the same
// key adds nothing to what FirstSlot can tell.
void EntryTable::IndexSlot(int n) {
    const std::string& key = keys_[n];
    if (key.empty())
        return;
    const std::size_t hash = HashOf(key);
    const std::size_t cell = FindCell(key, hash);
    if (index_[cell] == 0)
        index_[cell] = TagOf(hash) | static_cast<std::uint32_t>(n + 1);
}

void EntryTable::RebuildIndex() {
    index_.fill(0);
    for (int i = 0; i < used_; ++i)
        IndexSlot(i);
}

void EntryTable::Empty() {
    // Swapping with an empty string frees the buffer; clear() would keep it,
    // and a table once loaded with a huge value would hold that memory for
    // good. Original values go too: a free slot's is never read.
    for (int i = 0; i < used_; ++i) {
        std::string().swap(keys_[i]);
        std::string().swap(values_[i]);
        std::string().swap(origValues_[i]);
    }
    origIsCurrent_.reset();
    index_.fill(0);
    entryCount_ = used_ = 0;
}

int EntryTable::FirstSlot(std::string_view key) const {
    if (key.empty())
        return -1;
    return static_cast<int>(index_[FindCell(key, HashOf(key))] & SlotMask) - 1;
}

bool EntryTable::Replace(int n, std::string value) {
    if (!IsFilled(n))
        return false;
    if (origIsCurrent_[n]) {
        origValues_[n] = std::move(values_[n]);
        origIsCurrent_[n] = false;
    }
    values_[n] = std::move(value);
    return true;
}

bool EntryTable::Revert(int n) {
    if (!IsFilled(n))
        return false;
    if (!origIsCurrent_[n]) {
        values_[n] = std::move(origValues_[n]);
        std::string().swap(origValues_[n]);
        origIsCurrent_[n] = true;
    }
    return true;
}

bool EntryTable::Fill::Store(std::string key, std::string value) {
    if (!CanStore(key))
        return false;
    EntryTable& t = table_;
    // Slots from the running index on are free unless two fills run on one
    // table at once; then a key is overwritten and the index starts again.
    const bool overwrites = !t.keys_[next_].empty();
    t.keys_[next_] = std::move(key);
    t.values_[next_] = std::move(value);
    std::string().swap(t.origValues_[next_]);
    t.origIsCurrent_[next_] = true;
    if (overwrites)
        t.RebuildIndex();
    else
        t.IndexSlot(next_);
    ++next_;
    t.used_ = std::max(t.used_, next_);
    return true;
}
