#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalog/HugeBlock.h"
#include "table/KeyIndex.h"
#include "text/Utf8.h"

class ResourceReader;

// A table read whole for what compares it key by key with a source table
// (status, update, the exchange formats): every record with a key, in the
// order of the file, with the line of its key, and where each key first
// stands. Read by the one ResourceReader, with no cap of 10000.
//
// Keys and values are views into one block of the table's bytes, sized from
// the file at open, and the records are one block too: a string, a vector
// grown step by step and a node per key each touch pages of their own.
namespace catalog {

struct KeyedRecord {
    std::string_view key;
    std::string_view value;
    long line = 0;
    bool first = false; // the first record of its key
};

class KeyedTable {
public:
    std::string given;   // the name as on the command line
    text::Utf8Scan utf8; // what of it is UTF-8: text::TableEncoding::Of decides

    const KeyedRecord* begin() const { return records_; }
    const KeyedRecord* end() const { return records_ + count_; }
    std::size_t size() const { return count_; }
    const KeyedRecord& operator[](std::size_t i) const { return records_[i]; }

    // The bytes of all keys, values and comments, one after another.
    std::string_view Text() const { return {bytes_.Data(), textSize_}; }

    // The first record of this key, or nullptr.
    const KeyedRecord* Find(std::string_view key) const {
        const long i = IndexOf(key);
        return i < 0 ? nullptr : &records_[static_cast<std::size_t>(i)];
    }
    // The index of the first record of this key, or -1.
    long IndexOf(std::string_view key) const;
    // Whether record `i` is the first of its key.
    bool IsFirst(std::size_t i) const { return records_[i].first; }
    // The comment lines above record `i`, as a note for a translator: each
    // without its "/" marks and outer blanks, the lines left empty or
    // holding a control character left out. Empty for most records.
    std::string_view CommentOf(std::size_t i) const;

    // Reads every record of the open `reader`; false with `error` (the
    // reason, without the file's name) when it cannot be read whole.
    bool Read(ResourceReader& reader, std::string& error);

private:
    void Index();

    HugeBlock bytes_; // keys and values, one after another
    std::size_t textSize_ = 0;
    HugeBlock recordsBlock_;
    KeyedRecord* records_ = nullptr;
    std::size_t count_ = 0;
    // Record + 1 by key.
    auto KeyOf() const {
        return [this](std::uint32_t item) { return records_[item - 1].key; };
    }
    KeyIndex index_;
    // Only the records that have one, by record: most tables have few.
    std::vector<std::pair<std::size_t, std::string_view>> comments_;
};

} // namespace catalog
