#pragma once

#include "text/CodePageTable.h"
#include "text/TableEncoding.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The encodings a table and its PO file may share, under the names gettext
// gives them: what the PO text is read and written in byte for byte, with no
// conversion, so that a table comes back with the very bytes it had.
namespace po {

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
    // The Windows code page's number; 0 for UTF-8.
    int CodePage() const { return table_ == nullptr ? 0 : table_->Number(); }
    // As gettext names it in Content-Type: UTF-8, CP1251, CP932, GBK ...
    std::string GettextName() const;
    // The length of the character `bytes` starts with: 1 or 2 in a code page,
    // up to 4 in UTF-8; 0 when the bytes there are none of this encoding.
    std::size_t CharLength(std::string_view bytes) const;
    // The first byte of `bytes` that starts no character, or npos.
    std::size_t FirstInvalid(std::string_view bytes) const;
    // Whether `b` starts a character of two bytes, whose second byte may be
    // a backslash or a quote: only a double-byte code page has such.
    bool IsLead(unsigned char b) const { return doubleByte_ && table_->IsLead(b); }
    // Whether every byte below 0x80 is the ASCII character.
    bool AsciiSame() const { return table_ == nullptr || table_->AsciiSame(); }
    // Whether any byte is such a lead byte.
    bool DoubleByte() const { return doubleByte_; }

private:
    explicit Charset(const text::CodePageTable* table);
    const text::CodePageTable* table_;
    bool doubleByte_ = false;
};

} // namespace po
