#pragma once

#include "text/CodePageTable.h"
#include "text/TableEncoding.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The text of gettext's PO files as po export writes it and po import reads
// it: the encodings a table may be in, under the names gettext gives them,
// and the quoted strings, read and written a character at a time.
namespace resmerge::po {

// UTF-8, or a Windows code page of CodePageTable.
class Charset {
public:
    static Charset Utf8() { return Charset(nullptr); }
    // "UTF-8", "CP1251", "Windows-1251" or "1251", in any letter case; what
    // a PO header names (gettext's GBK is code page 936); nullopt for any
    // other.
    static std::optional<Charset> Named(std::string_view name);
    // A table's encoding, as text::TableEncoding::Of decides it.
    static Charset Of(text::TableEncoding encoding) { return Charset(encoding.Table()); }

    bool IsUtf8() const { return table_ == nullptr; }
    // As gettext names it in Content-Type: UTF-8, CP1251, CP932, GBK ...
    std::string GettextName() const;
    // The length of the character `bytes` starts with: 1 or 2 in a code page,
    // up to 4 in UTF-8; 0 when the bytes there are none of this encoding.
    std::size_t CharLength(std::string_view bytes) const;
    // The first byte of `bytes` that starts no character, or npos.
    std::size_t FirstInvalid(std::string_view bytes) const;

private:
    explicit Charset(const text::CodePageTable* table) : table_(table) {}
    const text::CodePageTable* table_;
};

// Appends `keyword` and `text` as a PO string: on one line, or when the
// text holds a line break before its end, as "" followed by one line per
// line of the text, each line started with `linePrefix` ("#~ " in an
// obsolete entry). Escapes the backslash, the quote and control bytes.
void AppendString(std::string& out, std::string_view linePrefix, std::string_view keyword,
                  std::string_view text, const Charset& charset);

// The text of one quoted string, `quoted` running from its opening quote;
// false when it is not a well-formed string (no closing quote, text after
// it, an unknown escape).
bool ReadString(std::string_view quoted, const Charset& charset, std::string& text);

} // namespace resmerge::po
