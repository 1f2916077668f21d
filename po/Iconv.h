#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text from one charset to another through the system's iconv, for the PO
// files in a charset no table is in (SHIFT_JIS, BIG5, ISO-8859-8 ...).
namespace po {

enum class Converted { Done, UnknownCharset, Unconvertible };

// Converts `bytes` from `from` to `to`, into `out`. On Unconvertible,
// `failedAt` is the offset in `bytes` of the first character that is not
// `from` or that `to` lacks.
Converted Convert(std::string_view bytes, const std::string& from, const std::string& to,
                  std::string& out, std::size_t& failedAt);

// Whether iconv knows the charset.
bool Known(const std::string& name);

} // namespace po
