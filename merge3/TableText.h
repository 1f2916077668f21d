#pragma once

#include "table/ResourceReader.h"
#include "text/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// A table as a three-way merge needs it: every byte of the file, and where
// the one reader found each record in them, so that what the merge leaves
// alone can be written back byte for byte.
namespace merge3 {

// One record with a key, as the reader found it: where its bytes stand
// (see ResourceRecord) and where its key and value, as read, are kept.
// Places are kept in 32 bits (a table of 2 GiB or more is refused): the
// records of three tables of 10,000 keys then fit in fewer pages.
struct PlacedRecord {
    std::uint32_t KeyLine = 0;
    std::uint32_t KeyOffset = 0;
    std::uint32_t ValueOffset = 0;
    std::uint32_t EndOffset = 0;
    // Where the record before it (of any key, an empty one too) ended, or 0:
    // the comment lines above this record lie after it.
    std::uint32_t previousEnd = 0;
    // The key and the value as read: in the table's bytes where reading
    // took them as they stand, in its `owned` text where it dropped a CR.
    std::uint32_t keyAt = 0, keyLength = 0, valueAt = 0, valueLength = 0;
    bool keyOwned = false, valueOwned = false;
    // Whether a "#" ended the key, and the value: the last record of a file
    // may lack either, and wherever it no longer stands last it needs them.
    bool KeyClosed = false;
    bool Closed = false;
};

// The records are kept as places in the bytes rather than as strings of
// their own, which touch many more pages (bench/README.md, "Figures behind
// the code").
struct TableText {
    std::string bytes;
    std::string owned; // keys and values that reading changed
    // The records with a key, in the order of the file. A record without a
    // key is no entry of the table and stays mere bytes.
    std::vector<PlacedRecord> records;
    // Where the input ended: the end of the bytes, or the Ctrl-Z that ended
    // it. What follows a Ctrl-Z is never read and is kept as it is.
    std::size_t inputEnd = 0;
    // The bytes of a UTF-8 byte-order mark at the start (3), else 0. The
    // reader takes them into the first key; a merge takes them as the
    // file's, like its line ends, so that a side that adds or drops the mark
    // changes no key.
    std::size_t bodyStart = 0;
    // The first line where the bytes are no table, or 0: a record without a
    // key (a "#" where a key would start), or a key that holds a blank, a
    // control character or a line break, which no table's key does and any
    // other text file's lines soon make. `notTableWhy` says which.
    std::size_t notTableLine = 0;
    std::string notTableWhy;
    // Whether the bytes read are UTF-8, and how much.
    text::Utf8Scan utf8;

    std::string_view Key(std::size_t i) const {
        const PlacedRecord& r = records[i];
        return std::string_view(r.keyOwned ? owned : bytes).substr(r.keyAt, r.keyLength);
    }
    std::string_view Value(std::size_t i) const {
        const PlacedRecord& r = records[i];
        return std::string_view(r.valueOwned ? owned : bytes).substr(r.valueAt, r.valueLength);
    }
};

// Reads a regular file. False, with the system's reason in `error`, for a
// file that cannot be read whole or that changed while it was read.
bool ReadTableFile(const std::filesystem::path& file, TableText& table, std::string& error);

// Reads what a descriptor open on a regular file (or a temporary file)
// holds, from its start.
bool ReadTableFd(int fd, TableText& table, std::string& error);

// A table of these bytes, as if read from a file.
bool TableFromBytes(std::string bytes, TableText& table, std::string& error);

} // namespace merge3
