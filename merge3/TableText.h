#pragma once

#include "table/ResourceReader.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// A table as a three-way merge needs it: every byte of the file, and where
// the one reader found each record in them, so that what the merge leaves
// alone can be written back byte for byte.
namespace merge3 {

struct PlacedRecord {
    ResourceRecord record;
    // Where the record before it (of any key, an empty one too) ended, or 0:
    // the comment lines above this record lie after it.
    std::size_t previousEnd = 0;
};

struct TableText {
    std::string bytes;
    // The records with a key, in the order of the file. A record without a
    // key is no entry of the table and stays mere bytes.
    std::vector<PlacedRecord> records;
    // Where the input ended: the end of the bytes, or the Ctrl-Z that ended
    // it. What follows a Ctrl-Z is never read and is kept as it is.
    std::size_t inputEnd = 0;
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
