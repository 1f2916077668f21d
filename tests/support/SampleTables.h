#pragma once

#include <cstddef>
#include <string>

// The one generator of sample tables, for tests, benchmarks, the screenshot
// and scripts (through the sample-table program). Every table it makes is in
// the file format with CR LF line ends, the same bytes on every run.
namespace samples {

// `records` records "<prefix><i>#v<i>#": small, every value distinct and easy
// to name in an assertion.
std::string NumberedTable(int records, const std::string& keyPrefix = "K");

// `records` records "<prefix><i>#<text>#" whose values are about
// `valueSize` bytes of words and blanks, every tenth one spanning two lines:
// the shape of a real table, for measuring.
std::string WordTable(int records, int valueSize = 40, const std::string& keyPrefix = "KEY");

// One record whose value is `valueBytes` bytes of lines of words.
std::string OneValueTable(std::size_t valueBytes, const std::string& key = "HUGE");

} // namespace samples
