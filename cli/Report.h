#pragma once

#include "catalog/KeyedTable.h"
#include "commands/Commands.h"
#include "text/TableEncoding.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The pieces of what the commands tell a user that more than one command
// says: where a finding is, counts with their nouns, a read that fell short.
namespace resmerge {

// "NAME:LINE", the name shown safely.
std::string At(const std::string& file, std::size_t line);
// "NAME:LINE: ", the start of a finding.
std::string Where(const std::string& file, std::size_t line);

// "1 record", "2 records".
std::string Plural(long n, const char* one, const char* many);

// "N records were not stored: the table holds at most 10000 entries".
std::string TableFull(long dropped);

// Tells why a read did not bring in the file `given` at all, ending with
// `consequence` ("; OUT was not written"); true when it did.
bool ReadWhole(const commands::Outcome& outcome, const std::string& given,
               const std::string& consequence);

// The encoding --encoding names (`given`), in `named`; nullopt there when
// it is not given. False after telling the user it names none resmerge
// knows.
bool EncodingOption(const std::string& given, std::optional<text::TableEncoding>& named);

// A line for each later record of a key `table` holds twice, which a file
// of the exchange format `format` ("a PO file") cannot carry:
// "FILE:LINE: the key KEY stands twice, first at FILE:LINE: ...".
std::vector<std::string> KeysTwice(const catalog::KeyedTable& table, std::string_view format);

} // namespace resmerge
