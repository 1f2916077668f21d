#pragma once

#include <filesystem>
#include <string>

namespace bench {

// Bytes of a table of `records` records, "KEYnnnnnn#value text...#" CR LF,
// values of about `valueSize` bytes with blanks and an occasional line end.
std::string TableBytes(int records, int valueSize, const std::string& keyPrefix = "KEY");

// A scratch folder for one benchmark program, removed on exit.
const std::filesystem::path& ScratchDir();

void WriteFile(const std::filesystem::path& file, const std::string& bytes);

} // namespace bench
