#include "cli/Escaping.h"

#include "text/Utf8.h"

namespace resmerge {

namespace {

constexpr char Hex[] = "0123456789ABCDEF";

void AppendEscaped(std::string& out, unsigned char c) {
    out += "\\x";
    out += Hex[c >> 4];
    out += Hex[c & 0xF];
}

// Characters a terminal or editor would not show as themselves: C1 controls,
// the line and paragraph separators, the marks and overrides that reorder
// text, and the byte-order mark. Shown escaped, a key cannot pose as another.
bool Invisible(std::uint32_t c) {
    return (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

} // namespace

std::string Shown(std::string_view bytes, bool quoted) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7F) {
            if (c == '\\' || (quoted && c == '"'))
                out += '\\';
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        char32_t decoded = 0;
        const std::size_t n = c < 0x80 ? 0 : text::DecodeUtf8(bytes.substr(i), decoded);
        if (n == 0 || Invisible(decoded)) {
            for (std::size_t j = 0; j < (n == 0 ? 1 : n); ++j)
                AppendEscaped(out, static_cast<unsigned char>(bytes[i + j]));
            i += n == 0 ? 1 : n;
            continue;
        }
        out.append(bytes.substr(i, n));
        i += n;
    }
    return out;
}

std::string ShownName(std::string_view name) {
    std::string out;
    for (const char c : Shown(name)) {
        if (c == ':')
            AppendEscaped(out, static_cast<unsigned char>(c));
        else
            out += c;
    }
    return out;
}

std::string JsonString(std::string_view bytes) {
    return JsonText(Shown(bytes));
}

std::string JsonText(std::string_view shown) {
    // Shown() leaves only printable characters, so '"' and '\' are the only
    // ones JSON wants escaped.
    std::string out = "\"";
    for (char c : shown) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace resmerge
