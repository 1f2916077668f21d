#pragma once

#include <algorithm>
#include <string>
#include <string_view>

// A translation catalogue as the exchange formats see a translated table:
// one message per key, with the source text it was translated from. PO files
// (and whatever format comes next) read and write this, never tables or the
// command line.
namespace catalog {

enum class State {
    Translated,   // the translation is the key's value, even an empty one
    Untranslated, // the value is still the source text
    Fuzzy,        // translated, but the source text changed since
    Obsolete,     // the source no longer has the key
};

struct Message {
    std::string key;
    std::string source;         // the text to translate
    std::string previousSource; // what it was translated from; with hasPrevious
    bool hasPrevious = false;
    std::string translation; // empty in an untranslated message
    State state = State::Untranslated;
    std::string comment; // a note for the translator
    long line = 0;       // where the message starts in the file it came from
};

// Hands `fn` each line of a comment (or any text), without its LF.
template <typename Fn> void ForEachLine(std::string_view text, Fn&& fn) {
    while (!text.empty()) {
        const std::size_t lf = std::min(text.find('\n'), text.size());
        fn(text.substr(0, lf));
        text.remove_prefix(std::min(lf + 1, text.size()));
    }
}

// The note on a message whose key the table lacks: take it only once it is
// translated. gettext's tools keep it, and a PO editor shows it.
inline constexpr std::string_view NotInTable = "new: not in the table yet";

} // namespace catalog
