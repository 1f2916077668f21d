#pragma once

#include "catalog/Catalog.h"
#include "po/Charset.h"

#include <optional>
#include <string>
#include <string_view>

// A PO file as gettext's tools write it, and in a form they keep what it
// says: msgctxt the key, msgid the source text, msgstr the translation.
namespace po {

struct Header {
    std::string comment; // the file's first line, after "# "
    std::string project;
    std::string date; // as gettext writes it: 2024-06-11 12:00+0000
    std::string language;
};

void AppendHeader(std::string& out, const Header& header, const Charset& charset);

// One entry, after a blank line. A text holding a byte gettext stops at,
// NUL or 0x04, is the caller's to refuse first: Unwritable says which.
// `format` is the flag that says which format the source is in
// ("c-format", "no-c-format" ...), for msgfmt -c and editors to check; empty
// for none.
void AppendMessage(std::string& out, const catalog::Message& message, const Charset& charset,
                   std::string_view format = {});

// Why `text` cannot go into a PO file in `charset`, or nullopt: a byte that
// gettext's msgfmt -c or its tools refuse or cut short. With `strayBytes`,
// bytes that are not UTF-8 in UTF-8 are no reason: they are written as
// escapes, and *strayBytes tells whether there were any.
std::optional<std::string> Unwritable(std::string_view text, const Charset& charset,
                                      bool* strayBytes = nullptr);

} // namespace po
