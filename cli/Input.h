#pragma once

#include <string>

class ResourceReader;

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

} // namespace resmerge
