#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

// The working data of the program: a fixed number of slots, each a key, its
// current value and the value it had when it was read from a file. Slots
// 0 .. EntryCount()-1 hold non-empty keys in the order they were stored; every
// later slot has an empty key and an empty current value.
//
// The table is about a megabyte; give it static storage or put it on the heap.
class EntryTable {
public:
    static constexpr int MaxEntries = 10'000;
    using Slots = std::array<std::string, MaxEntries>;

    EntryTable();
    EntryTable(const EntryTable&) = delete;
    EntryTable& operator=(const EntryTable&) = delete;

    // A slot's value as it was stored, whatever Replace did since.
    class OrigSlots {
    public:
        explicit OrigSlots(const EntryTable& table) : table_(table) {}
        // Empty in free slots: Empty() releases them, as nothing reads them
        // there. Valid until the slot next changes.
        const std::string& operator[](int n) const {
            return table_.origIsCurrent_[n] ? table_.values_[n] : table_.origValues_[n];
        }

    private:
        const EntryTable& table_;
    };

    const Slots& Keys() const { return keys_; }
    const Slots& Values() const { return values_; }
    OrigSlots OrigValues() const { return OrigSlots(*this); }
    int EntryCount() const { return entryCount_; }

    // Clear: every key, current and original value of all slots becomes
    // empty and gives its memory back, then EntryCount 0.
    void Empty();

    // The first slot, in slot order, free ones included, that holds this
    // non-empty key byte for byte; -1 when none does (or the key is empty).
    // Answers as a scan of all slots would, through an index.
    int FirstSlot(std::string_view key) const;

    static bool IsValidIndex(int n) { return n >= 0 && n < MaxEntries; }
    // A slot that can be read, replaced and reverted: valid index, non-empty key.
    bool IsFilled(int n) const { return IsValidIndex(n) && !keys_[n].empty(); }

    // Replace and revert the current value of a filled slot; false (and no
    // change) for an invalid index or a free slot.
    bool Replace(int n, std::string value);
    bool Revert(int n);

    // Walks every slot, 0 to MaxEntries-1, whatever EntryCount says, and hands
    // each one that holds a key to fn(key, currentValue).
    template <typename Fn> void ForEachFilled(Fn&& fn) const {
        for (int i = 0; i < MaxEntries; ++i) {
            if (!keys_[i].empty())
                fn(keys_[i], values_[i]);
        }
    }

    // A run of stores by one command: records go into consecutive slots from
    // the running index, and EntryCount takes the running index once, when
    // the run finishes (or is abandoned), so the filled slots always stay
    // contiguous from slot 0.
    class Fill {
    public:
        explicit Fill(EntryTable& table) : table_(table), next_(table.entryCount_) {}
        Fill(const Fill&) = delete;
        Fill& operator=(const Fill&) = delete;
        ~Fill() { Finish(); }

        // Whether a record with this key would be stored now.
        bool CanStore(std::string_view key) const { return !key.empty() && next_ < MaxEntries; }
        // Stores into the next slot when CanStore(key); returns whether it did.
        bool Store(std::string key, std::string value);
        int NextIndex() const { return next_; }
        void Finish() { table_.entryCount_ = next_; }

    private:
        EntryTable& table_;
        int next_;
    };

private:
    // Open addressing with linear probing, at most a third full. Each cell
    // is 0 (empty) or the slot of the first key stored with that hash, plus
    // one, in the low bits, and more bits of the hash in the high bits so
    // that a probe seldom has to compare a key's bytes.
    static constexpr std::size_t IndexCells = 32'768;
    static constexpr std::uint32_t SlotBits = 14;
    static constexpr std::uint32_t SlotMask = (1u << SlotBits) - 1;
    static_assert(MaxEntries < SlotMask && MaxEntries * 3 <= IndexCells);

    static std::size_t HashOf(std::string_view key);
    static std::uint32_t TagOf(std::size_t hash);
    // The cell that holds this key, or the empty cell where it would go.
    std::size_t FindCell(std::string_view key, std::size_t hash) const;
    void IndexSlot(int n);
    void RebuildIndex();

    Slots keys_;
    Slots values_;
    // Until a slot's value is first replaced (and again once it is
    // reverted) its original value is its current one, held once: a table
    // that is loaded and saved unedited copies no value.
    Slots origValues_;
    std::bitset<MaxEntries> origIsCurrent_;
    std::array<std::uint32_t, IndexCells> index_{};
    int entryCount_ = 0;
    // Slots from here on have never been stored into since the last Empty,
    // so Empty need not visit them.
    int used_ = 0;
};
