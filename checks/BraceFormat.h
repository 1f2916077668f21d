#pragma once

#include <string>
#include <string_view>
#include <vector>

// The placeholders of Python's str.format, .NET's String.Format and ICU's
// message format.
namespace checks {

struct Placeholder {
    std::string text;  // as written: "{0}", "{0,-8:N2}", "{name!r}", "{}", "{n, plural, ...}"
    std::string field; // what it takes: "0", "name", "user.name"; "{}" as "#1", "#2"...
};

struct BraceFormat {
    // In order of their opening braces: a field nested in another's format
    // ("{1}" of "{0:>{1}}") or in an ICU branch follows the one holding it.
    std::vector<Placeholder> placeholders;
    int doubled = 0;   // "{{" and "}}", literal braces
    int loneOpen = 0;  // "{" that opens no placeholder
    int loneClose = 0; // "}" that closes none
};

// Reads `value` by the three grammars: an index or a name with Python's
// attribute and index chain, then "!r", .NET's ",-8" or ICU's ", type,
// style" (a plural's or select's branches read as messages in turn), and
// ":format", which may hold placeholders of its own, up to the closing brace.
// A brace that opens none of them is text, as in JSON ({"id": 1}).
BraceFormat ReadBraces(std::string_view value);

inline std::vector<Placeholder> Placeholders(std::string_view value) {
    return ReadBraces(value).placeholders;
}

// The placeholders of the source that the translation lacks and those it
// has besides, as phrases ("{0} in the source is missing here"), compared
// by what they take; where the source is a format, a lone brace the
// translation adds, which the formatting call fails on. Empty when they agree.
std::vector<std::string> BraceDifferences(std::string_view source, std::string_view translation);

} // namespace checks
