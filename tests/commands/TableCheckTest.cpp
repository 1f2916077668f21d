/*
 * Builds small tables in memory and checks what the duplicate search and the whole-table
 * examination say of them. TableOf stores records in list order, so a record's place in the list
 * is the slot number the expectations use. The search is tested alone first, for grouping and
 * order; the examination is then tested as a verdict and by the keys it names.
 */
#include "commands/TableCheck.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

std::unique_ptr<EntryTable>
TableOf(const std::vector<std::pair<std::string, std::string>>& records) {
    // The table is on the heap and declared before the Fill that refers to it, so it is still
    // alive when the Fill is destroyed on return.
    auto table = std::make_unique<EntryTable>();
    EntryTable::Fill fill(*table);
    for (const auto& [key, value] : records)
        fill.Store(key, value);
    return table;
}

TEST(FindDuplicateKeys, ListsEveryRepeatedKeyWithAllItsSlotsInOrderOfFirstSlot) {
    // B repeats before A does; A's group must still come first.
    const auto table = TableOf(
        {{"A", "1"}, {"B", "2"}, {"B", "3"}, {"a", "4"}, {"A", "5"}, {"C", "6"}, {"B", "7"}});
    const auto duplicates = commands::FindDuplicateKeys(*table);
    ASSERT_EQ(duplicates.size(), 2u);
    EXPECT_EQ(duplicates[0].key, "A");
    // Slots count from 0. The "a" in slot 3 stays out of this group because case matters, and C,
    // stored once, gets no group.
    EXPECT_THAT(duplicates[0].positions, ElementsAre(0, 4));
    EXPECT_EQ(duplicates[1].key, "B");
    EXPECT_THAT(duplicates[1].positions, ElementsAre(1, 2, 6));
}

TEST(FindDuplicateKeys, KeysDifferingInOneByteOrLengthAreDistinct) {
    using namespace std::string_literals;
    // The s suffix keeps the zero byte: as a plain literal, "K\0" would end at it and become a
    // second "K".
    const auto table =
        TableOf({{"K", ""}, {"K "s, ""}, {"K\0"s, ""}, {"k", ""}, {"K\xFF"s, ""}, {"KK", ""}});
    EXPECT_THAT(commands::FindDuplicateKeys(*table), IsEmpty());
}

TEST(FindDuplicateKeys, FullTableOfOneKey_IsOneGroupOfEverySlot) {
    auto table = std::make_unique<EntryTable>();
    EntryTable::Fill fill(*table);
    for (int n = 0; n < EntryTable::MaxEntries; ++n)
        fill.Store("same", std::to_string(n));
    // This Fill is still in scope when the table is read, so the fill is ended explicitly.
    fill.Finish();
    const auto duplicates = commands::FindDuplicateKeys(*table);
    ASSERT_EQ(duplicates.size(), 1u);
    EXPECT_EQ(duplicates[0].positions.size(), static_cast<std::size_t>(EntryTable::MaxEntries));
    EXPECT_EQ(duplicates[0].positions.back(), EntryTable::MaxEntries - 1);
}

TEST(ExamineTable, CleanTable) {
    const auto table = TableOf({{"A", "1"}, {"B", ""}});
    const commands::TableReport report = commands::ExamineTable(*table, 0);
    EXPECT_EQ(report.stored, 2);
    EXPECT_TRUE(report.Clean());
}

TEST(ExamineTable, EachKindOfFindingMakesTheReportUnclean) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> records;
        int droppedForRoom;
    };
    for (const Case& c :
         {Case{"duplicate", {{"A", "1"}, {"A", "2"}}, 0}, Case{"no room", {{"A", "1"}}, 1},
          Case{"hash in value", {{"A", "x#y"}}, 0}, Case{"leading blank", {{"A", " x"}}, 0},
          Case{"carriage return", {{"A", "x\ry"}}, 0}}) {
        // In the "no room" case the table itself has nothing wrong; the dropped count of 1 alone
        // must make the report unclean.
        const auto table = TableOf(c.records);
        EXPECT_FALSE(commands::ExamineTable(*table, c.droppedForRoom).Clean()) << c.what;
    }
}

TEST(ExamineTable, NamesTheKeysThatWouldNotReadBack) {
    const auto table = TableOf({{"A", "ok"}, {"B", "x#y"}, {"C", "\tlead"}});
    const commands::TableReport report = commands::ExamineTable(*table, 0);
    EXPECT_EQ(report.stored, 3);
    // A "#" inside a value is a refusal, a leading tab only a warning. ElementsAre also proves
    // that A is in neither list.
    EXPECT_THAT(report.unfaithful.refusals, ElementsAre(HasSubstr("value of B")));
    EXPECT_THAT(report.unfaithful.warnings, ElementsAre(HasSubstr("value of C")));
}

} // namespace
