#pragma once

#include "table/RecordFormat.h"

#include <optional>
#include <string>
#include <string_view>

// What reading a field back would lose (RecordFormat.h decides which bytes),
// in words: the one place that says it, for the window's save and for the
// commands that take texts from other formats.
namespace record_format {

// Names the characters that cut a record short, or "" for none: "\"#\"",
// "Ctrl-Z", "\"#\" and Ctrl-Z".
std::string Breakers(const FieldLoss& loss);

// The window's warnings before the key they are about.
inline constexpr std::string_view LeadingBlankDropped =
    "Warning: a blank, tab or line break that starts a value is dropped when the file is "
    "read again";
inline constexpr std::string_view CrDropped =
    "Warning: a carriage return is dropped when the file is read again";

// Why a table cannot hold `key` as a key that reads back the same, or
// nullopt: empty, a leading blank, tab or line break, a leading "/" (a
// comment), "#", Ctrl-Z, a CR or a NUL byte.
std::optional<std::string> WhyNotAKey(std::string_view key);

// Why a table cannot hold `value` as a value that reads back the same, or
// nullopt: "#", Ctrl-Z, a CR, or a leading blank, tab or line break.
std::optional<std::string> WhyNotAValue(std::string_view value);

} // namespace record_format
