#pragma once

#include "table/EntryTable.h"

#include <string>
#include <vector>

// What the record format cannot carry back, found before a save writes
// anything. A refusal means the file would read back wrong from that record
// on ("#" shifts every later field, Ctrl-Z ends the input); a warning means
// only some bytes of one value would be lost on reading.
struct SaveCheck {
    std::vector<std::string> refusals; // one log line per key
    std::vector<std::string> warnings; // one log line per key

    bool CanSave() const { return refusals.empty(); }
    // The refusals as one reason: their lines joined by "; ".
    std::string RefusalText() const {
        std::string text;
        for (const std::string& line : refusals)
            text += (text.empty() ? "" : "; ") + line;
        return text;
    }
};

// Checks one key and the value that would be written with it.
void CheckRecord(const std::string& key, const std::string& value, SaveCheck& check);

// Checks every record a save of the table would write.
SaveCheck CheckTable(const EntryTable& table);
