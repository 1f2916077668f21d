#include "po/Strings.h"

#include "po/Scan.h"

namespace po {

namespace {

void AppendOctal(std::string& out, unsigned char c) {
    out += '\\';
    out += static_cast<char>('0' + (c >> 6));
    out += static_cast<char>('0' + ((c >> 3) & 7));
    out += static_cast<char>('0' + (c & 7));
}

constexpr bool IsPlain(unsigned char c) {
    return c >= 0x20 && c < 0x7F && c != '\\' && c != '"';
}

// One line of a string, its characters escaped where PO wants it; the
// quotes are the caller's.
void AppendEscaped(std::string& out, std::string_view text, const Charset& charset) {
    // In UTF-8 a byte that starts no character is escaped: written as it is,
    // it would make the file invalid UTF-8 (msgfmt: "invalid multibyte
    // sequence"); escaped, it comes back as the same byte.
    const bool utf8 = charset.IsUtf8();
    const bool doubleByte = charset.Codec().DoubleByte();
    std::size_t i = 0;
    while (i < text.size()) {
        // Most text is printable ASCII or letters that go as they are: take
        // it by runs. In a double-byte code page a lead byte stops the run,
        // as its trail byte may be 0x5C, no backslash there.
        const std::size_t plain =
            i + scan::First(
                    text.data() + i, text.size() - i,
                    [&](unsigned char c) {
                        return !IsPlain(c) &&
                               (c < 0x80 || utf8 || (doubleByte && charset.Codec().IsLead(c)));
                    },
                    [&](auto v) {
                        return scan::AtMost(v, 0x1F) | scan::Equal(v, '"') | scan::Equal(v, '\\') |
                               scan::Equal(v, 0x7F) | (utf8 || doubleByte ? scan::High(v) : 0);
                    });
        out.append(text.data() + i, plain - i);
        i = plain;
        if (i == text.size())
            break;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t n = utf8 ? charset.Codec().CharLength(text.substr(i))
                                       : std::min<std::size_t>(2, text.size() - i);
            if (n > 0) {
                out.append(text.data() + i, n);
                i += n;
                continue;
            }
        }
        ++i;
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
            AppendOctal(out, c);
        }
    }
}

constexpr bool IsOctal(char c) {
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

void AppendString(std::string& out, std::string_view linePrefix, std::string_view keyword,
                  std::string_view text, const Charset& charset) {
    out.append(linePrefix);
    out.append(keyword);
    const std::size_t lf = text.find('\n');
    if (lf == std::string_view::npos || lf + 1 == text.size()) {
        out.append(" \"", 2);
        AppendEscaped(out, text, charset);
        out.append("\"\n", 2);
        return;
    }
    // As gettext's tools lay it out: a line of the string per line of text.
    out.append(" \"\"\n", 4);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::size_t n = end == std::string_view::npos ? text.size() : end + 1;
        out.append(linePrefix);
        out.append("\"", 1);
        AppendEscaped(out, text.substr(0, n), charset);
        out.append("\"\n", 2);
        text.remove_prefix(n);
    }
}

const char* ReadString(std::string_view line, std::size_t& at, const Charset& charset,
                       std::string& text) {
    ++at; // the opening quote
    for (;;) {
        // Plain bytes by runs: only a quote, a backslash and the lead byte of
        // a double-byte character stop the run.
        const bool doubleByte = charset.Codec().DoubleByte();
        const std::size_t run =
            at + scan::First(
                     line.data() + at, line.size() - at,
                     [&](unsigned char c) {
                         return c == '"' || c == '\\' ||
                                (doubleByte && c >= 0x80 && charset.Codec().IsLead(c));
                     },
                     [&](auto v) {
                         return scan::Equal(v, '"') | scan::Equal(v, '\\') |
                                (doubleByte ? scan::High(v) : 0);
                     });
        text.append(line.data() + at, run - at);
        at = run;
        if (at == line.size())
            return "a string that the line ends before its closing quote";
        const auto c = static_cast<unsigned char>(line[at]);
        if (c == '"') {
            ++at;
            return nullptr;
        }
        if (c != '\\') {
            // A lead byte: its trail byte goes with it, whatever it is. A
            // lead byte that ends the line has none: in a charset iconv
            // converts, the bytes are not checked before they are read.
            const std::size_t length = std::min<std::size_t>(2, line.size() - at);
            text.append(line.data() + at, length);
            at += length;
            continue;
        }
        if (++at == line.size())
            return "a string that the line ends before its closing quote";
        const char e = line[at++];
        unsigned value = 0;
        switch (e) {
        case 'n':
            value = '\n';
            break;
        case 't':
            value = '\t';
            break;
        case 'r':
            value = '\r';
            break;
        case 'a':
            value = '\a';
            break;
        case 'b':
            value = '\b';
            break;
        case 'f':
            value = '\f';
            break;
        case 'v':
            value = '\v';
            break;
        case '\\':
        case '"':
            value = static_cast<unsigned char>(e);
            break;
        case 'x':
            // gettext takes every hex digit and keeps the low byte: \x4142
            // is "B".
            if (at == line.size() || HexValue(line[at]) < 0) {
                --at;
                return "an escape \\x without a hex digit";
            }
            for (; at < line.size() && HexValue(line[at]) >= 0; ++at)
                value = (value * 16 + static_cast<unsigned>(HexValue(line[at]))) & 0xFF;
            break;
        default:
            if (!IsOctal(e)) {
                at -= 2;
                return "an escape that gettext does not know";
            }
            value = static_cast<unsigned>(e - '0');
            for (int digits = 1; digits < 3 && at < line.size() && IsOctal(line[at]); ++digits)
                value = value * 8 + static_cast<unsigned>(line[at++] - '0');
            if (value > 0xFF) {
                at -= 4;
                return "an octal escape above \\377";
            }
        }
        if (value == 0) {
            at -= 2;
            return "an escape of the NUL byte, where gettext cuts the string short";
        }
        text += static_cast<char>(value);
    }
}

} // namespace po
