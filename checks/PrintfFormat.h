#pragma once

#include <string>
#include <string_view>
#include <vector>

// The conversions of a C-style format string as printf, Python's % and
// Delphi's Format read them, for comparing a translation with its source.
namespace checks {

struct Conversion {
    std::string text; // as written: "%5.2f", "%1$s", "%0:s", "%(n)d"; "*" for a width
    // What the argument must be: the length modifier and the conversion,
    // with %i as %d ("ld", "s", "f"), or "*" for an int width or precision.
    std::string type;
    // The argument it takes: an explicit number (from 0) or name, or empty
    // when it takes the next one.
    std::string argument;
    // A position or index beyond any call's arguments: a number of any
    // length is read, and one past MaxArguments is told as such.
    bool beyond = false;
};

// The most arguments a call can pass that a position may name (glibc's
// NL_ARGMAX); Delphi's indexes are held to the same.
inline constexpr unsigned long MaxArguments = 4096;

// The conversions in `value`, in order; %% and what is no conversion left
// out. Not a conversion, because UI text means it otherwise far more often
// than a format does:
//  - "%" before a blank: "100 %", as French and German write it, would
//    otherwise read as the space flag ("% d" in "100 % des fichiers");
//  - a "-" or "0" flag without a width, which changes nothing: "50%-off"
//    would read as "%-o";
//  - "%" and two hex digits inside a URL (a run of non-blanks holding
//    "://"), which escape bytes there: "%20", "%2F" (but "?q=%s" is a conversion).
// The "%" that start neither a conversion nor "%%" go to `strays`.
std::vector<Conversion> Conversions(std::string_view value,
                                    std::vector<std::size_t>* strays = nullptr);

// The differences between the conversions of `source` and `translation`,
// each a phrase such as "%d in the source is %s here"; empty when they
// agree or the source has no conversion (it is then no format). In order
// when neither names an argument; else as sets of arguments.
std::vector<std::string> PrintfDifferences(std::string_view source, std::string_view translation);

} // namespace checks
