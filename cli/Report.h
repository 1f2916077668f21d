#pragma once

#include "commands/Commands.h"

#include <cstddef>
#include <string>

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

} // namespace resmerge
