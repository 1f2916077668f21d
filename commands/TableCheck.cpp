#include "commands/TableCheck.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace commands {

std::vector<DuplicateKey> FindDuplicateKeys(const EntryTable& table) {
    // One pass with an index instead of a scan per slot: a full table of
    // distinct keys would otherwise cost fifty million comparisons.
    std::unordered_map<std::string_view, int> firstSlot;
    std::unordered_map<int, std::size_t> groupOfFirstSlot;
    std::vector<DuplicateKey> duplicates;
    firstSlot.reserve(static_cast<std::size_t>(table.EntryCount()));
    for (int n = 0; n < EntryTable::MaxEntries; ++n) {
        const std::string& key = table.Keys()[n];
        if (key.empty())
            continue;
        const auto [it, inserted] = firstSlot.try_emplace(key, n);
        if (inserted)
            continue;
        const auto [group, isNew] = groupOfFirstSlot.try_emplace(it->second, duplicates.size());
        if (isNew)
            duplicates.push_back({key, {it->second}});
        duplicates[group->second].positions.push_back(n);
    }
    // Groups were opened at their second slot; report them by their first.
    std::sort(duplicates.begin(), duplicates.end(),
              [](const DuplicateKey& a, const DuplicateKey& b) {
                  return a.positions[0] < b.positions[0];
              });
    return duplicates;
}

TableReport ExamineTable(const EntryTable& table, int droppedForRoom) {
    TableReport report;
    table.ForEachFilled([&](const std::string&, const std::string&) { ++report.stored; });
    report.duplicates = FindDuplicateKeys(table);
    report.droppedForRoom = droppedForRoom;
    report.unfaithful = CheckTable(table);
    return report;
}

} // namespace commands
