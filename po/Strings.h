#pragma once

#include "po/Charset.h"

#include <cstddef>
#include <string>
#include <string_view>

// PO's quoted strings: C's escapes as gettext writes and reads them.
namespace po {

// Appends `keyword` and `text` as a PO string: on one line, or when the
// text holds a line break before its end, as "" followed by one line per
// line of the text, each line started with `linePrefix` ("#~ " in an
// obsolete entry). Escapes the backslash, the quote and control bytes.
void AppendString(std::string& out, std::string_view linePrefix, std::string_view keyword,
                  std::string_view text, const Charset& charset);

// Reads the quoted string that `line` holds at `at` (its opening quote),
// appending its text; `at` ends after the closing quote. Nullptr on
// success, else what is wrong, `at` then where it is wrong. Escapes as gettext reads
// them: \n \t \b \r \f \v \a \\ \", up to three octal digits, and \x with
// every hex digit that follows, keeping the low byte of the value.
const char* ReadString(std::string_view line, std::size_t& at, const Charset& charset,
                       std::string& text);

} // namespace po
