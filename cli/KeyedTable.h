#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A table read whole for the commands that compare it key by key with a
// source table (status, update, po export): every record with a key, in the
// order of the file, with the line of its key, and where each key first
// stands. Read by the one ResourceReader, with no cap of 10000.
namespace resmerge {

struct KeyedRecord {
    std::string key;
    std::string value;
    long line = 0;
};

class KeyedTable {
public:
    std::string given;                // the name as on the command line
    std::vector<KeyedRecord> records; // every record with a key
    bool utf8 = true;                 // the whole file is valid UTF-8

    // The first record of this key, or nullptr.
    const KeyedRecord* Find(std::string_view key) const {
        const auto it = first_.find(key);
        return it == first_.end() ? nullptr : &records[it->second];
    }
    // The index of the first record of this key in `records`, or -1.
    long IndexOf(std::string_view key) const {
        const auto it = first_.find(key);
        return it == first_.end() ? -1 : static_cast<long>(it->second);
    }
    // Whether record `i` is the first of its key.
    bool IsFirst(std::size_t i) const { return first_.at(records[i].key) == i; }

    // Reads `given` ("-": standard input); false, with the message told, when
    // it cannot be read whole.
    bool Read(const std::string& given);

private:
    std::unordered_map<std::string_view, std::size_t> first_;
};

} // namespace resmerge
