#pragma once

#include "text/TableEncoding.h"

#include <cstddef>
#include <string>
#include <string_view>

// A table's bytes as characters, and back, in the table's encoding as
// TableEncoding decides it: UTF-8, or a Windows code page through the
// program's own tables, so that a character becomes again the very bytes it
// came from. An XML file carries a table's text this way, and a merge brings
// a table into the encoding another side moved it to.
namespace text {

class TableCodec {
public:
    explicit TableCodec(TableEncoding encoding);

    enum class Fault {
        None,
        Invalid,  // the bytes stand for no character of the encoding
        Rewritten // a character the code page writes with other bytes
    };
    struct Char {
        char32_t c = 0;
        std::size_t length = 0; // 0 on a fault
        Fault fault = Fault::None;
        // The bytes looked at, fault or not: a lead byte and the byte that
        // may follow it count as one unit, mapped or not.
        std::size_t span = 1;
    };
    // The character `bytes` starts with (not empty).
    Char Next(std::string_view bytes) const;
    // The length of the run of printable ASCII (U+0020 to U+007E) that
    // `bytes` starts with, `bytes` starting a character: in UTF-8 and in the
    // code pages whose bytes below 0x80 are ASCII, each such byte is a
    // character of its own, and most of a table's text is such bytes.
    std::size_t AsciiRun(std::string_view bytes) const {
        if (codePage_ != nullptr && !codePage_->AsciiSame())
            return 0;
        std::size_t n = 0;
        while (n < bytes.size() && static_cast<unsigned char>(bytes[n]) - 0x20u < 0x5Fu)
            ++n;
        return n;
    }
    // The length of the character `bytes` starts with, one a code page has
    // twice included; 0 where the bytes stand for none (or are empty).
    std::size_t CharLength(std::string_view bytes) const;
    // The first byte of `bytes` that starts no character, or npos.
    std::size_t FirstInvalid(std::string_view bytes) const;
    // Whether `b` starts a character of two bytes (whose second byte may be
    // a backslash or a quote): only in a double-byte code page.
    bool IsLead(unsigned char b) const { return doubleByte_ && codePage_->IsLead(b); }
    bool DoubleByte() const { return doubleByte_; }
    // Whether every byte below 0x80 is the ASCII character.
    bool AsciiSame() const { return codePage_ == nullptr || codePage_->AsciiSame(); }

    // Appends the bytes of `c`; false when the encoding has none.
    bool Append(std::string& out, char32_t c) const;

    // `utf8` (valid UTF-8, as a reader gives it) in the table's bytes,
    // appended to `out`; false, with the first character it lacks in
    // `lacking`, when the encoding cannot hold it all.
    bool FromUtf8(std::string_view utf8, std::string& out, char32_t& lacking) const;

    // `bytes`, in this encoding, as UTF-8 appended to `out`; false, with
    // the offset of the first bytes that stand for no character in `bad`,
    // when not all do. A character a code page has twice becomes the one.
    bool ToUtf8(std::string_view bytes, std::string& out, std::size_t& bad) const;

    // "UTF-8" or "Windows-1251".
    std::string Name() const { return encoding_.Name(); }
    TableEncoding Encoding() const { return encoding_; }

private:
    TableEncoding encoding_;
    const CodePageTable* codePage_; // nullptr for UTF-8
    bool doubleByte_ = false;
};

} // namespace text
