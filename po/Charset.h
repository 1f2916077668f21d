#pragma once

#include "text/TableCodec.h"
#include "text/TableEncoding.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The encodings a table and its PO file may share, under the names gettext
// gives them: what the PO text is read and written in byte for byte, with no
// conversion, so that a table comes back with the very bytes it had.
namespace po {

// UTF-8, or a Windows code page of CodePageTable, by gettext's names; its
// bytes are read and written by the one codec of a table's text.
class Charset {
public:
    static Charset Utf8() { return Charset(text::TableEncoding::Utf8()); }
    // "UTF-8", "CP1251", "Windows-1251" or "1251", in any letter case; what
    // a PO header names (gettext's GBK is code page 936); nullopt for any
    // other.
    static std::optional<Charset> Named(std::string_view name);
    // For a charset iconv converts (SHIFT_JIS, BIG5, BIG5-HKSCS, GB18030,
    // JOHAB), the code page whose lead bytes it shares, so that its bytes
    // are read a character at a time: their second bytes can be 0x5C, a
    // backslash in ASCII. nullopt for a charset whose bytes above ASCII
    // never hide one.
    static std::optional<Charset> LeadBytesOf(std::string_view name);
    // A table's encoding, as text::TableEncoding::Of decides it.
    static Charset Of(text::TableEncoding encoding) { return Charset(encoding); }

    bool IsUtf8() const { return codec_.Encoding().IsUtf8(); }
    // The Windows code page's number; 0 for UTF-8.
    int CodePage() const;
    // As gettext names it in Content-Type: UTF-8, CP1251, CP932, GBK ...
    std::string GettextName() const;
    const text::TableCodec& Codec() const { return codec_; }

private:
    explicit Charset(text::TableEncoding encoding) : codec_(encoding) {}
    text::TableCodec codec_;
};

} // namespace po
