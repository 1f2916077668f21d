#pragma once

#include "text/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A table read whole for the commands that compare it key by key with a
// source table (status, update, po export): every record with a key, in the
// order of the file, with the line of its key, and where each key first
// stands. Read by the one ResourceReader, with no cap of 10000.
//
// Keys and values are views into one block of the table's bytes, and the
// records and the index are single blocks too: on these machines a page
// first touched costs a fault, and a string, a vector grown step by step
// and a node per key each touch pages of their own (po export of 10,000
// keys spent more than half its time in faults that way).
namespace resmerge {

struct KeyedRecord {
    std::string_view key;
    std::string_view value;
    long line = 0;
};

class KeyedTable {
public:
    KeyedTable() = default;
    KeyedTable(const KeyedTable&) = delete;
    KeyedTable& operator=(const KeyedTable&) = delete;
    ~KeyedTable();

    std::string given;   // the name as on the command line
    text::Utf8Scan utf8; // what of it is UTF-8: text::TableEncoding::Of decides

    const KeyedRecord* begin() const { return records_; }
    const KeyedRecord* end() const { return records_ + count_; }
    std::size_t size() const { return count_; }
    const KeyedRecord& operator[](std::size_t i) const { return records_[i]; }

    // The first record of this key, or nullptr.
    const KeyedRecord* Find(std::string_view key) const {
        const long i = IndexOf(key);
        return i < 0 ? nullptr : &records_[i];
    }
    // The index of the first record of this key, or -1.
    long IndexOf(std::string_view key) const;
    // Whether record `i` is the first of its key.
    bool IsFirst(std::size_t i) const { return IndexOf(records_[i].key) == static_cast<long>(i); }

    // Reads `given` ("-": standard input); false, with the message told, when
    // it cannot be read whole.
    bool Read(const std::string& given);

    // A mapping of its own, and where in it the data starts.
    struct Block {
        void* base = nullptr;
        std::size_t length = 0;
        void* data = nullptr;
    };

private:
    void Index();

    Block bytesBlock_, recordsBlock_;
    char* bytes_ = nullptr; // keys and values, one after another
    std::size_t bytesSize_ = 0;
    KeyedRecord* records_ = nullptr;
    std::size_t count_ = 0, capacity_ = 0;
    std::vector<std::uint32_t> cells_; // open addressing: 0 empty, else record + 1
};

} // namespace resmerge
