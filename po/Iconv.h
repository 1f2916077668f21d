#pragma once

#include <cstddef>
#include <iconv.h>
#include <string>
#include <string_view>

// Text from one charset to another through the system's iconv, for the PO
// files in a charset no table is in (SHIFT_JIS, BIG5, ISO-8859-8 ...).
namespace po {

enum class Converted { Done, UnknownCharset, Unconvertible };

// One conversion opened once for many texts: opening iconv for each of a
// file's keys and values would cost more than converting them.
class Converter {
public:
    Converter(const std::string& from, const std::string& to);
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter();

    // Converts `bytes` into `out`. On Unconvertible, `failedAt` is the
    // offset in `bytes` of the first character that is not `from` or that
    // `to` lacks.
    Converted Convert(std::string_view bytes, std::string& out, std::size_t& failedAt);

private:
    iconv_t cd_;
};

// Converter(from, to).Convert(bytes, out, failedAt), for one text.
Converted Convert(std::string_view bytes, const std::string& from, const std::string& to,
                  std::string& out, std::size_t& failedAt);

} // namespace po
