/*
 * Pins down how EntryTable behaves through its public calls: a Fill appends records to slots,
 * Finish or the Fill's destruction publishes the count, and Replace, Revert and Empty then change
 * what the slots hold. The helpers build small or full tables, and most slot checks go through
 * Value and OrigValue, which give nullptr for an unfilled slot. Key lookup is tested both on
 * chosen keys and against a plain scan with pseudo-random ones.
 */
#include "table/EntryTable.h"
#include "tests/support/TableSlots.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using testing_support::Contains;
using testing_support::OrigValue;
using testing_support::Value;

constexpr int Max = EntryTable::MaxEntries;

// Puts the records in slots 0, 1, 2 and so on. `fill` is declared after `table`, so it is
// destroyed before the caller gets the result, and that sets the count without a Finish. It refers
// to the heap object, which stays put when the pointer is moved out.
std::unique_ptr<EntryTable>
TableWith(std::initializer_list<std::pair<const char*, const char*>> records) {
    auto table = std::make_unique<EntryTable>();
    EntryTable::Fill fill(*table);
    for (const auto& [key, value] : records)
        fill.Store(key, value);
    return table;
}

// Slot i holds key "K<i>" and value "V<i>", so a test can work out the key from the slot number:
// slot 4999 holds "K4999".
std::unique_ptr<EntryTable> FullTable() {
    auto table = std::make_unique<EntryTable>();
    EntryTable::Fill fill(*table);
    for (int i = 0; i < Max; ++i)
        fill.Store("K" + std::to_string(i), "V" + std::to_string(i));
    return table;
}

TEST(EntryTable, StartsEmpty_NoSlotCanBeReadChangedOrReverted) {
    auto table = std::make_unique<EntryTable>();
    EXPECT_EQ(table->EntryCount(), 0);
    // Both sides of each limit: -1 and Max are out of range, while 0, 1 and Max - 1 are real slots
    // that are still free.
    for (int n : {-1, 0, 1, Max - 1, Max}) {
        EXPECT_EQ(Value(*table, n), nullptr) << n;
        EXPECT_FALSE(table->Replace(n, "x")) << n;
        EXPECT_FALSE(table->Revert(n)) << n;
    }
    int visited = 0;
    table->ForEachFilled([&](const std::string&, const std::string&) { ++visited; });
    EXPECT_EQ(visited, 0);
}

TEST(EntryTable, Fill_StoresInOrderAndSetsCountOnlyWhenFinished) {
    auto table = std::make_unique<EntryTable>();
    EntryTable::Fill fill(*table);
    EXPECT_TRUE(fill.Store("A", "1"));
    // A record with an empty key is refused and uses up no slot, so B goes to slot 1 and the next
    // index is 2, not 3.
    EXPECT_FALSE(fill.Store("", "orphan"));
    EXPECT_TRUE(fill.Store("B", ""));
    EXPECT_EQ(table->EntryCount(), 0);
    EXPECT_EQ(fill.NextIndex(), 2);
    fill.Finish();
    EXPECT_EQ(table->EntryCount(), 2);
    EXPECT_EQ(table->Keys()[0], "A");
    EXPECT_EQ(*Value(*table, 0), "1");
    EXPECT_EQ(*OrigValue(*table, 0), "1");
    EXPECT_EQ(table->Keys()[1], "B");
    EXPECT_EQ(*Value(*table, 1), ""); // empty value, filled slot
    EXPECT_TRUE(table->Keys()[2].empty());
}

// The inner block ends the Fill without Finish; its destructor must publish the count, or slot 0
// would be filled but not counted.
TEST(EntryTable, AbandonedFill_StillLeavesFilledSlotsCounted) {
    auto table = std::make_unique<EntryTable>();
    {
        EntryTable::Fill fill(*table);
        fill.Store("A", "1");
    }
    EXPECT_EQ(table->EntryCount(), 1);
}

TEST(EntryTable, SecondFill_AppendsAfterExistingEntries) {
    auto table = TableWith({{"A", "1"}});
    EntryTable::Fill fill(*table);
    EXPECT_EQ(fill.NextIndex(), 1);
    fill.Store("B", "2");
    fill.Finish();
    EXPECT_EQ(table->Keys()[1], "B");
    EXPECT_EQ(table->EntryCount(), 2);
}

// The new Fill starts with no free slot. Both the question and the attempt must say no, and Finish
// must leave the count at Max. The last key, "K9999", also shows that Max is 10000.
TEST(EntryTable, FullTable_DropsTheNextRecordAndKeepsEverySlot) {
    auto table = FullTable();
    EXPECT_EQ(table->EntryCount(), Max);
    EntryTable::Fill fill(*table);
    EXPECT_FALSE(fill.CanStore("NEW"));
    EXPECT_FALSE(fill.Store("NEW", "x"));
    fill.Finish();
    EXPECT_EQ(table->EntryCount(), Max);
    EXPECT_EQ(table->Keys()[Max - 1], "K9999");
    EXPECT_EQ(*Value(*table, Max - 1), "V9999");
    EXPECT_FALSE(Contains(*table, "NEW"));
}

TEST(EntryTable, Contains_IsExactByteComparison) {
    auto table = TableWith({{"Key", "1"}});
    EXPECT_TRUE(Contains(*table, "Key"));
    EXPECT_FALSE(Contains(*table, "key"));
    EXPECT_FALSE(Contains(*table, "Key "));
    EXPECT_FALSE(Contains(*table, "Ke"));
    EXPECT_FALSE(Contains(*table, ""));
    auto withNul = std::make_unique<EntryTable>();
    {
        EntryTable::Fill fill(*withNul);
        // The explicit length 3 keeps the NUL and the B; built from the bare literal the key would
        // be just "A". The probes below fail if the comparison stops at a NUL.
        fill.Store(std::string("A\0B", 3), "v");
    }
    EXPECT_TRUE(Contains(*withNul, std::string("A\0B", 3)));
    EXPECT_FALSE(Contains(*withNul, "A"));
    EXPECT_FALSE(Contains(*withNul, std::string("A\0C", 3)));
}

TEST(EntryTable, Contains_FindsKeysInEverySlotUpToTheLast) {
    auto table = FullTable();
    for (int n : {0, 15, 16, 4999, Max - 1})
        EXPECT_TRUE(Contains(*table, "K" + std::to_string(n))) << n;
    // The first number past the last stored key, K9999.
    EXPECT_FALSE(Contains(*table, "K10000"));
}

// A lookup may not stop at EntryCount, which is still 0 while the Fill is running.
TEST(EntryTable, Contains_SeesSlotsOfARunningFill) {
    auto table = std::make_unique<EntryTable>();
    EntryTable::Fill fill(*table);
    fill.Store("A", "1");
    EXPECT_TRUE(Contains(*table, "A")); // before EntryCount is written
}

// Keys need not be unique: a repeat takes its own slot, and edits go by slot number, so the first
// record keeps its value.
TEST(EntryTable, DuplicateKeys_FillTwoSlotsEditedSeparately) {
    auto table = TableWith({{"K", "first"}, {"K", "second"}});
    EXPECT_EQ(table->EntryCount(), 2);
    EXPECT_TRUE(table->Replace(1, "edited"));
    EXPECT_EQ(*Value(*table, 0), "first");
    EXPECT_EQ(*Value(*table, 1), "edited");
}

TEST(EntryTable, ReplaceAndRevert_TouchOnlyTheCurrentValue) {
    auto table = TableWith({{"A", "orig"}});
    EXPECT_TRUE(table->Revert(0)); // never edited: unchanged
    EXPECT_EQ(*Value(*table, 0), "orig");
    EXPECT_TRUE(table->Replace(0, "new"));
    EXPECT_EQ(*Value(*table, 0), "new");
    EXPECT_EQ(*OrigValue(*table, 0), "orig");
    EXPECT_TRUE(table->Revert(0));
    EXPECT_EQ(*Value(*table, 0), "orig");
    // Editing again after a Revert would damage the original if Revert had moved or shared it
    // instead of copying it.
    EXPECT_TRUE(table->Replace(0, ""));
    EXPECT_EQ(*Value(*table, 0), "");
    EXPECT_EQ(*OrigValue(*table, 0), "orig"); // revert made a copy, not an alias
    EXPECT_EQ(table->Keys()[0], "A");
}

// The original is checked after each step, not just at the end, so a failure names the step that
// broke it. Slot 1 is never edited and must come through unchanged.
TEST(EntryTable, OriginalValue_SurvivesEveryRunOfReplaceAndRevert) {
    // Each step: R<value> replaces, V reverts; then the current value.
    const struct {
        std::vector<std::string> steps;
        std::string current;
    } cases[] = {
        {{"Rb", "Rc"}, "c"},
        {{"Rb", "Rc", "V"}, "orig"},
        {{"V", "V", "Rb"}, "b"},
        {{"Rb", "V", "Rc", "V", "Rd"}, "d"},
        {{"Rorig", "Rx", "V", "V"}, "orig"},
    };
    for (const auto& c : cases) {
        auto table = TableWith({{"A", "orig"}, {"B", "other"}});
        for (const std::string& step : c.steps) {
            // "Rb" replaces with "b", the text after the first letter; "V" carries no text.
            if (step[0] == 'R')
                ASSERT_TRUE(table->Replace(0, step.substr(1)));
            else
                ASSERT_TRUE(table->Revert(0));
            EXPECT_EQ(*OrigValue(*table, 0), "orig") << step;
            EXPECT_EQ(table->OrigValues()[0], "orig") << step;
        }
        EXPECT_EQ(*Value(*table, 0), c.current);
        EXPECT_EQ(*Value(*table, 1), "other");
        EXPECT_EQ(*OrigValue(*table, 1), "other");
    }
}

TEST(EntryTable, SlotOperations_AtTheLimits) {
    auto table = FullTable();
    EXPECT_NE(Value(*table, 0), nullptr);
    EXPECT_NE(Value(*table, Max - 1), nullptr);
    EXPECT_EQ(Value(*table, -1), nullptr);
    EXPECT_EQ(Value(*table, Max), nullptr);
    EXPECT_FALSE(table->Replace(Max, "x"));
    EXPECT_FALSE(table->Replace(-1, "x"));
    EXPECT_TRUE(table->Replace(Max - 1, "x"));
    // Slot 1 is in range here but unfilled, so the refusal rests on the slot's state and not on
    // the limits.
    auto partial = TableWith({{"A", "1"}});
    EXPECT_FALSE(partial->Replace(1, "x")); // free slot
    EXPECT_FALSE(partial->Revert(1));
}

TEST(EntryTable, Empty_ClearsKeysAndValuesButLaterFillSetsOrigAnew) {
    auto table = TableWith({{"A", "old"}, {"B", "2"}});
    table->Empty();
    EXPECT_EQ(table->EntryCount(), 0);
    for (int n = 0; n < 2; ++n) {
        EXPECT_TRUE(table->Keys()[n].empty());
        EXPECT_TRUE(table->Values()[n].empty());
        EXPECT_EQ(Value(*table, n), nullptr);
    }
    EXPECT_FALSE(Contains(*table, "A"));
    {
        EntryTable::Fill fill(*table);
        fill.Store("C", "new");
    }
    EXPECT_EQ(*OrigValue(*table, 0), "new");
    // Reverting must give "new": the refilled slot 0 may not bring back "old" from before Empty.
    EXPECT_TRUE(table->Revert(0));
    EXPECT_EQ(*Value(*table, 0), "new");
}

TEST(EntryTable, ForEachFilled_WalksSlotOrder) {
    auto table = TableWith({{"A", "1"}, {"B", "2"}, {"C", "3"}});
    // Edited before the walk, so that the walk shows it passes current values, not original ones.
    table->Replace(1, "edited");
    std::string walked;
    table->ForEachFilled(
        [&](const std::string& k, const std::string& v) { walked += k + "=" + v + ";"; });
    EXPECT_EQ(walked, "A=1;B=edited;C=3;");
}

// What Contains and FirstSlot must answer: a scan of every slot, in slot
// order, for the exact bytes; the first slot found, or -1.
int ScanFor(const EntryTable& table, const std::string& key) {
    // Free slots have empty keys, so without this the scan would report the first free slot as a
    // match.
    if (key.empty())
        return -1;
    for (int n = 0; n < Max; ++n)
        if (table.Keys()[n] == key)
            return n;
    return -1;
}

TEST(EntryTable, Contains_AnswersAsAScanOfEverySlotWould) {
    // Keys close to each other: case, a NUL, a prefix, a trailing byte,
    // repeats (a Load keeps them); probes of both kinds; then the same after
    // an Empty and a second fill through a full table.
    std::mt19937 random(7);
    const auto randomKey = [&] {
        // The length 9 is given because of the NUL in the middle; without it the alphabet would
        // end after "aAbB".
        static const std::string alphabet{"aAbB\0#\xff \n", 9};
        std::string key(1 + random() % 6, ' ');
        for (char& c : key)
            c = alphabet[random() % alphabet.size()];
        return key;
    };
    auto table = std::make_unique<EntryTable>();
    for (int round = 0; round < 2; ++round) {
        std::vector<std::string> stored;
        {
            EntryTable::Fill fill(*table);
            // Fifty more than fit. Generated keys are never empty, so Store refuses only once the
            // table is full, and `stored` ends up with just the keys that went in.
            for (int i = 0; i < Max + 50; ++i) {
                std::string key =
                    i % 3 == 0 ? randomKey() : "K" + std::to_string(random() % 20'000);
                if (fill.Store(key, "v"))
                    stored.push_back(key);
            }
        }
        ASSERT_EQ(table->EntryCount(), Max);
        int hits = 0;
        for (int i = 0; i < 4'000; ++i) {
            // Half of this number range, 20000 and up, is never stored, so such probes are sure
            // misses.
            std::string probe = i % 2 == 0 ? randomKey() : "K" + std::to_string(random() % 40'000);
            if (i % 5 == 0)
                probe = stored[random() % stored.size()];
            const int expected = ScanFor(*table, probe);
            hits += expected >= 0;
            ASSERT_EQ(Contains(*table, probe), expected >= 0)
                << "round " << round << " key " << probe;
            // With repeated keys this is stricter than Contains: the lowest matching slot must be
            // returned, not just some match.
            ASSERT_EQ(table->FirstSlot(probe), expected) << "round " << round << " key " << probe;
        }
        // Every fifth probe is a stored key, which makes 800 certain hits in 4000. More than that
        // proves other probes hit too, and the upper bound proves that over 800 missed, so both
        // answers were really tested.
        EXPECT_GT(hits, 800) << hits;
        EXPECT_LT(hits, 3'200) << hits;
        table->Empty();
        EXPECT_FALSE(Contains(*table, stored.front()));
    }
}

TEST(EntryTable, Empty_GivesBackTheMemoryOfEveryString) {
    // A cleared string keeps its buffer: a table once loaded with large
    // values would hold their memory until the program ends.
    auto table = TableWith({{"A", "x"}});
    const std::string big(100'000, 'v');
    // The first Empty must release a buffer grown by Replace, the second those that a Fill gave to
    // key, value and original.
    table->Replace(0, big);
    table->Empty();
    {
        EntryTable::Fill fill(*table);
        fill.Store(std::string(5'000, 'k'), big);
        fill.Store("B", big);
    }
    table->Replace(1, std::string(200'000, 'r'));
    table->Empty();
    // What a fresh empty string holds without allocating; a larger capacity in a slot means that a
    // buffer was kept.
    const std::size_t small = std::string().capacity();
    for (int n = 0; n < Max; ++n) {
        ASSERT_LE(table->Keys()[n].capacity(), small) << n;
        ASSERT_LE(table->Values()[n].capacity(), small) << n;
        ASSERT_LE(table->OrigValues()[n].capacity(), small) << n;
    }
}

} // namespace
