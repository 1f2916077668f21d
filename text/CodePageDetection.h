#pragma once

#include "text/TableEncoding.h"

#include <optional>
#include <string>
#include <string_view>

// Which code page a table that is not UTF-8 is in, where the user's locale
// does not say: under C, POSIX or a UTF-8 locale (the usual one in CI and on
// today's desktops) the locale's language is no word on a file written
// elsewhere. uchardet, the detector Debian packages, tells; what it says is
// taken only where it is sure enough.
namespace text {

// What the user's locale says of a legacy table's code page.
enum class LocaleSays {
    CodePage, // a legacy codeset (ru_RU.CP1251, de_DE.ISO-8859-1): the user's word
    Language, // a UTF-8 codeset with a language (fr_FR.UTF-8): a hint
    Nothing,  // C, POSIX or none
};
LocaleSays WhatTheLocaleSays();

struct CodePageFound {
    // The code page found, when the finding is sure: the detector named one
    // of ours, every byte is a character of it, and enough bytes beyond
    // ASCII stood behind it.
    std::optional<TableEncoding> encoding;
    std::string detected; // the detector's own name ("WINDOWS-1251"); empty: none
    long beyondAscii = 0; // the bytes it had to go on
    // "Windows-1251, as uchardet detects it from 57 bytes beyond ASCII, each
    // a character of it", or why it is not sure.
    std::string Why() const;
};

// Runs the detector over `bytes`, the text of one table (or of tables that
// share one encoding).
CodePageFound DetectCodePage(std::string_view bytes);

// The rule for a table that is not UTF-8: the locale's code page where it
// names a legacy codeset; else the code page detected where sure; else,
// where the locale has a language, that language's code page; else none.
struct CodePageChoice {
    std::optional<TableEncoding> encoding; // none: nothing tells, the caller decides
    std::string why; // for the report or the window's log; empty: the locale's word
};
CodePageChoice ChooseCodePage(std::string_view bytes);

} // namespace text
