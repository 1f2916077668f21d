#pragma once

#include <string>
#include <string_view>
#include <vector>

// The placeholders of .NET's String.Format and Python's str.format.
namespace checks {

struct Placeholder {
    std::string text;  // as written: "{0}", "{0,-8:N2}", "{name!r}", "{}"
    std::string field; // what it takes: "0", "name", "user.name"; "{}" as "#1", "#2"...
};

// The placeholders in `value`, in order. "{{" and "}}" are literal braces.
// A brace that does not open the grammar of a placeholder is text, as in
// JSON ({"id": 1}), ICU's plural forms or a lone brace: an index or a name,
// then an attribute or index chain, "!r", ",-8" and ":format" as the two
// languages allow, and the closing brace.
std::vector<Placeholder> Placeholders(std::string_view value);

// The placeholders of the source that the translation lacks and those it
// has besides, as phrases ("{0} in the source is missing here"), compared
// by what they take; empty when they agree.
std::vector<std::string> BraceDifferences(std::string_view source, std::string_view translation);

} // namespace checks
