#pragma once

#include "catalog/HugeBlock.h"

#include <cstddef>
#include <string>
#include <string_view>

class ResourceReader;
namespace catalog {
class KeyedTable;
}

namespace resmerge {

// An input named on the command line: "-" is standard input, copied once
// into an anonymous file so that the record reader takes it as a regular
// file, with the same checks as any other.
struct Input {
    std::string given; // as on the command line, for messages
    std::string path;  // what to open: the name itself, or the copy of standard input
};

// Empty `error` on success. Fails only for "-" (standard input unreadable).
Input ResolveInput(const std::string& given, std::string& error);

// Resolves the input and opens it with `reader`; false after telling the
// user why it cannot be read.
bool OpenInput(const std::string& given, ResourceReader& reader);

// Opens the file `given` names ("-": standard input) for reading, a
// regular file only; its size in `size`. -1 with `error` when it cannot.
int OpenInputFile(const std::string& given, std::size_t& size, std::string& error);

// Reads the file `given` names ("-": standard input) whole into `bytes`,
// with read(2): a file cut short while it is read gives what it still has,
// where a mapping of it would end the program. False with `error`.
// In huge pages, as the tables compared key by key are: see HugeBlock.
struct Bytes {
    catalog::HugeBlock block;
    std::size_t size = 0;
    std::string_view View() const { return {block.Data(), size}; }
};
bool ReadBytes(const std::string& given, Bytes& bytes, std::string& error);

// Reads `given` whole into `table`; false after telling the user why not.
bool ReadKeyed(const std::string& given, catalog::KeyedTable& table);

} // namespace resmerge
