/*
 * Converts between a table's bytes and characters, through the UTF-8 functions when there is no
 * code page and through the page's lookups otherwise. Next decides where one unit of bytes ends;
 * ToUtf8, CharLength and, through it, FirstInvalid advance by the span it reports. FromUtf8 goes
 * the other way, handing each decoded character to Append. The object does not change after
 * construction, so these calls need no particular order.
 */
#include "text/TableCodec.h"

#include "text/Utf8.h"

#include <algorithm>

namespace text {

TableCodec::TableCodec(TableEncoding encoding) : encoding_(encoding), codePage_(encoding.Table()) {
    // Stops at the first lead byte found; for UTF-8 the null check ends the loop at once and
    // doubleByte_ stays false.
    for (int b = 0x80; codePage_ != nullptr && b < 0x100 && !doubleByte_; ++b)
        doubleByte_ = codePage_->IsLead(static_cast<unsigned char>(b));
}

TableCodec::Char TableCodec::Next(std::string_view bytes) const {
    Char ch;
    if (codePage_ == nullptr) {
        ch.length = DecodeUtf8(bytes, ch.c);
        if (ch.length == 0)
            ch.fault = Fault::Invalid;
        ch.span = std::max<std::size_t>(ch.length, 1);
        return ch;
    }
    const auto b = static_cast<unsigned char>(bytes[0]);
    char16_t c = CodePageTable::NoChar;
    CodePageTable::BytesCode code = 0;
    if (codePage_->IsLead(b)) {
        // A lead byte without a fitting trail keeps the default span of 1, so the byte after it is
        // read afresh as a start.
        if (bytes.size() < 2 || !codePage_->IsTrail(static_cast<unsigned char>(bytes[1]))) {
            ch.fault = Fault::Invalid;
            return ch;
        }
        code = static_cast<CodePageTable::BytesCode>(b << 8 | static_cast<unsigned char>(bytes[1]));
        c = codePage_->Pair(b, static_cast<unsigned char>(bytes[1]));
        ch.length = 2;
        ch.span = 2;
    } else {
        // The same form BytesOf returns, so the two can be compared below: byte 0x41 gives 0x141,
        // the pair 87 90 gives 0x8790.
        code = static_cast<CodePageTable::BytesCode>(0x100 + b);
        c = codePage_->Single(b);
        ch.length = 1;
    }
    if (c == CodePageTable::NoChar) {
        ch.fault = Fault::Invalid;
        ch.length = 0;
    } else if (codePage_->BytesOf(c) != code) {
        // Code page 932 has a few characters twice (NEC's and IBM's
        // extensions); every tool writes them back the way Windows does.
        ch.fault = Fault::Rewritten;
        ch.length = 0;
    }
    ch.c = c;
    return ch;
}

bool TableCodec::Append(std::string& out, char32_t c) const {
    if (codePage_ == nullptr) {
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        AppendUtf8(out, c);
        return true;
    }
    // Must come before the cast to 16 bits, which would turn U+10041 into U+0041 and write "A".
    if (c >= CodePageTable::NoChar)
        return false;
    const CodePageTable::BytesCode code = codePage_->BytesOf(static_cast<char16_t>(c));
    if (code == 0)
        return false;
    // One-byte codes end at 0x1FF and pairs start at 0x8100, so 0x200 tells them apart.
    if (code < 0x200) {
        out.push_back(static_cast<char>(code - 0x100));
    } else {
        out.push_back(static_cast<char>(code >> 8));
        out.push_back(static_cast<char>(code & 0xFF));
    }
    return true;
}

bool TableCodec::FromUtf8(std::string_view utf8, std::string& out, char32_t& lacking) const {
    if (codePage_ == nullptr) {
        out.append(utf8);
        return true;
    }
    for (std::size_t at = 0; at < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[at]);
        if (b < 0x80 && codePage_->AsciiSame()) {
            out.push_back(static_cast<char>(b));
            ++at;
            continue;
        }
        char32_t c = 0;
        const std::size_t length = DecodeUtf8(utf8.substr(at), c);
        // On failure, out keeps the characters already appended; malformed input is reported as
        // U+FFFD.
        if (length == 0 || !Append(out, c)) {
            lacking = length == 0 ? 0xFFFD : c;
            return false;
        }
        at += length;
    }
    return true;
}

bool TableCodec::ToUtf8(std::string_view bytes, std::string& out, std::size_t& bad) const {
    for (std::size_t at = 0; at < bytes.size();) {
        const Char ch = Next(bytes.substr(at));
        // Only Invalid stops the conversion: a Rewritten character still has its value in ch.c.
        if (ch.fault == Fault::Invalid) {
            bad = at;
            return false;
        }
        AppendUtf8(out, ch.c);
        at += ch.span;
    }
    return true;
}

std::size_t TableCodec::CharLength(std::string_view bytes) const {
    if (bytes.empty())
        return 0;
    const Char ch = Next(bytes);
    // Uses span because length is 0 for a Rewritten character too.
    return ch.fault == Fault::Invalid ? 0 : ch.span;
}

std::size_t TableCodec::FirstInvalid(std::string_view bytes) const {
    for (std::size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80 && AsciiSame()) {
            ++i;
            continue;
        }
        const std::size_t n = CharLength(bytes.substr(i));
        if (n == 0)
            return i;
        i += n;
    }
    return std::string_view::npos;
}

} // namespace text
