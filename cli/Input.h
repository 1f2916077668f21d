#pragma once

#include <string>

namespace resmerge {

// An input named on the command line: "-" is standard input, copied once
// into an anonymous file so that it can be read as a regular file, by the
// record reader and again for line numbers.
struct Input {
    std::string given; // as on the command line, for messages
    std::string path;  // what to open: the name itself, or the copy of standard input
};

// Empty `error` on success. Fails only for "-" (standard input unreadable).
Input ResolveInput(const std::string& given, std::string& error);

// Opens like the record reader: only regular files, without blocking on a
// named pipe. Returns the descriptor, or -1 with the reason in `error`.
int OpenForReading(const std::string& path, std::string& error);

} // namespace resmerge
