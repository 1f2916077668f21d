#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// Records in and out of real files, through the real reader and writer.
namespace testing_support {

using Records = std::vector<std::pair<std::string, std::string>>;

// The example table of the format's description: comments, an orphan value,
// a value over two lines, blanks before and inside values, CR LF line ends.
extern const std::string WorkedExample;

// Reads a file the way the commands do, ReadRecord while AtEnd is false,
// every record the reader gives (empty ones too). Expects the file to open
// and read without failure.
Records ReadRecords(const std::filesystem::path& file);

// Saves the records with the writer the commands use; whether the save
// succeeded, and its message in `error` when given.
bool WriteRecords(const std::filesystem::path& file, const Records& records,
                  std::string* error = nullptr);

} // namespace testing_support
