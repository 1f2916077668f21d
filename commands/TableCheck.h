#pragma once

#include "commands/SaveCheck.h"
#include "table/EntryTable.h"

#include <string>
#include <vector>

namespace commands {

// A key that fills more than one slot. Load keeps every record of a key, so
// a later lookup by key (a merge, a program reading the file) sees only the
// first one and the others are dead weight or a mistake.
struct DuplicateKey {
    std::string key;
    std::vector<int> positions; // slot indices, ascending, two or more
};

// What a table loaded from one file holds that a user would want to know
// before trusting the file.
struct TableReport {
    int stored = 0;
    std::vector<DuplicateKey> duplicates; // in the order of their first slot
    int droppedForRoom = 0;
    // The records that would not read back unchanged if the table were saved.
    SaveCheck unfaithful;

    bool Clean() const {
        return duplicates.empty() && droppedForRoom == 0 && unfaithful.refusals.empty() &&
               unfaithful.warnings.empty();
    }
};

std::vector<DuplicateKey> FindDuplicateKeys(const EntryTable& table);

// `droppedForRoom` comes from the Load that filled the table: the table
// itself cannot know what did not fit.
TableReport ExamineTable(const EntryTable& table, int droppedForRoom);

} // namespace commands
