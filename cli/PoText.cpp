/*
 * Writes text as quoted PO strings, reads such strings back, and measures characters in UTF-8 or a
 * Windows code page. Writer and reader both step through text by Charset::CharLength, so a
 * double-byte character is copied whole and its second byte is not taken for a quote or backslash.
 * AppendString splits text into lines and hands each to AppendQuoted; ReadString decodes one
 * quoted piece and appends the result to its output.
 */
#include "cli/PoText.h"

#include "text/Utf8.h"

#include <algorithm>

namespace resmerge::po {

namespace {

// Three digits are written even for small values, since ReadString takes up to three: 0x1B becomes
// \033, and a digit that follows in the text is not drawn into the escape.
void AppendOctal(std::string& out, unsigned char c) {
    out += '\\';
    out += static_cast<char>('0' + (c >> 6));
    out += static_cast<char>('0' + ((c >> 3) & 7));
    out += static_cast<char>('0' + (c & 7));
}

constexpr bool IsPlain(unsigned char c) {
    return c >= 0x20 && c < 0x7F && c != '\\' && c != '"';
}

// One line of a string, quoted, its characters escaped where PO wants it.
void AppendQuoted(std::string& out, std::string_view text, const Charset& charset) {
    out += '"';
    while (!text.empty()) {
        // Most text is printable ASCII that goes as it is: take it by runs.
        std::size_t plain = 0;
        while (plain < text.size() && IsPlain(static_cast<unsigned char>(text[plain])))
            ++plain;
        out.append(text.substr(0, plain));
        text.remove_prefix(plain);
        if (text.empty())
            break;
        // A double-byte character goes as it is, whatever its second byte:
        // in CP932 a trail byte 0x5C is no backslash.
        const std::size_t length = charset.CharLength(text);
        // A length of 0 marks a byte that starts no character. It is still consumed as one byte so
        // the loop moves on, while `length` keeps the 0 for the default case below.
        const std::size_t n = std::max<std::size_t>(length, 1);
        if (n > 1) {
            out.append(text.substr(0, n));
            text.remove_prefix(n);
            continue;
        }
        const auto c = static_cast<unsigned char>(text.front());
        text.remove_prefix(1);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            // A stray byte of a UTF-8 table, written as it is, would make
            // the file invalid UTF-8 (msgfmt: "invalid multibyte sequence");
            // escaped, it comes back as the same byte.
            if (c < 0x20 || c == 0x7F || length == 0)
                AppendOctal(out, c);
            else
                out += static_cast<char>(c);
        }
    }
    out += '"';
}

bool IsOctal(char c) {
    return c >= '0' && c <= '7';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<Charset> Charset::Named(std::string_view name) {
    const std::optional<text::TableEncoding> encoding = text::TableEncoding::Named(name);
    if (!encoding)
        return std::nullopt;
    return Of(*encoding);
}

std::string Charset::GettextName() const {
    if (IsUtf8())
        return "UTF-8";
    if (table_->Number() == 936)
        return "GBK";
    return "CP" + std::to_string(table_->Number());
}

std::size_t Charset::CharLength(std::string_view bytes) const {
    if (bytes.empty())
        return 0;
    const auto b = static_cast<unsigned char>(bytes[0]);
    if (IsUtf8()) {
        char32_t c = 0;
        return text::DecodeUtf8(bytes, c);
    }
    if (table_->IsLead(b) && bytes.size() > 1) {
        const auto trail = static_cast<unsigned char>(bytes[1]);
        // Once the second byte is a valid trail, the pair alone decides: an unassigned pair gives
        // 0. A lead at the end of the input, or before a byte that is no trail, falls through to
        // the single-byte tests.
        if (table_->IsTrail(trail))
            return table_->Pair(b, trail) != text::CodePageTable::NoChar ? 2 : 0;
    }
    if (b < 0x80 && table_->AsciiSame())
        return 1;
    return table_->Single(b) != text::CodePageTable::NoChar ? 1 : 0;
}

std::size_t Charset::FirstInvalid(std::string_view bytes) const {
    for (std::size_t i = 0; i < bytes.size();) {
        // ASCII bytes are stepped over without a CharLength call; a code page that differs from
        // ASCII has to look each one up.
        if (static_cast<unsigned char>(bytes[i]) < 0x80 && (IsUtf8() || table_->AsciiSame())) {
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

void AppendString(std::string& out, std::string_view linePrefix, std::string_view keyword,
                  std::string_view text, const Charset& charset) {
    out.append(linePrefix);
    out.append(keyword);
    out += ' ';
    // A line break that is the last byte does not split the string: "a\n" stays on the keyword's
    // line, as does empty text, while "a\nb" becomes "" followed by a line for "a\n" and one for
    // "b".
    const std::size_t lf = text.find('\n');
    if (lf == std::string_view::npos || lf + 1 == text.size()) {
        AppendQuoted(out, text, charset);
        out += '\n';
        return;
    }
    // As gettext's tools lay it out: a line of the string per line of text.
    out += "\"\"\n";
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // The piece keeps its line break, which AppendQuoted writes as \n, so joining the pieces
        // gives the text again.
        const std::size_t n = end == std::string_view::npos ? text.size() : end + 1;
        out.append(linePrefix);
        AppendQuoted(out, text.substr(0, n), charset);
        out += '\n';
        text.remove_prefix(n);
    }
}

// Appends to `text` without clearing it, so a string continued over several lines can be gathered
// with one call per line. On false, `text` may already hold what was decoded before the fault.
bool ReadString(std::string_view quoted, const Charset& charset, std::string& text) {
    if (quoted.empty() || quoted.front() != '"')
        return false;
    std::string_view s = quoted.substr(1);
    for (;;) {
        if (s.empty())
            return false;
        // Whole characters are taken before looking for a quote or backslash, because a trail byte
        // may equal one. A byte that starts no character counts as one and is copied as it is.
        const std::size_t n = std::max<std::size_t>(charset.CharLength(s), 1);
        if (n > 1) {
            text.append(s.substr(0, n));
            s.remove_prefix(n);
            continue;
        }
        const char c = s.front();
        s.remove_prefix(1);
        if (c == '"')
            break;
        if (c != '\\') {
            text += c;
            continue;
        }
        if (s.empty())
            return false;
        const char e = s.front();
        s.remove_prefix(1);
        switch (e) {
        case 'n':
            text += '\n';
            break;
        case 't':
            text += '\t';
            break;
        case 'r':
            text += '\r';
            break;
        case 'a':
            text += '\a';
            break;
        case 'b':
            text += '\b';
            break;
        case 'f':
            text += '\f';
            break;
        case 'v':
            text += '\v';
            break;
        case '\\':
        case '"':
        case '\'':
        case '?':
            text += e;
            break;
        case 'x': {
            // At most two digits are taken: \x41 gives 4 * 16 + 1 = 65, and in \x412 the 2 is
            // plain text.
            int value = 0, digits = 0;
            for (; digits < 2 && !s.empty() && HexValue(s.front()) >= 0; ++digits) {
                value = value * 16 + HexValue(s.front());
                s.remove_prefix(1);
            }
            if (digits == 0)
                return false;
            text += static_cast<char>(value);
            break;
        }
        default: {
            if (!IsOctal(e))
                return false;
            // The digit already read is the first of at most three: \101 gives 1, then 1 * 8 + 0 =
            // 8, then 8 * 8 + 1 = 65.
            int value = e - '0';
            for (int digits = 1; digits < 3 && !s.empty() && IsOctal(s.front()); ++digits) {
                value = value * 8 + (s.front() - '0');
                s.remove_prefix(1);
            }
            text += static_cast<char>(value);
        }
        }
    }
    // Only blanks may follow the closing quote.
    return s.find_first_not_of(" \t\r") == std::string_view::npos;
}

} // namespace resmerge::po
