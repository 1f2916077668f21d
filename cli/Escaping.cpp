#include "cli/Escaping.h"

#include "text/Utf8.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace resmerge {

namespace {

constexpr char Hex[] = "0123456789ABCDEF";

void AppendEscaped(std::string& out, unsigned char c) {
    out += "\\x";
    out += Hex[c >> 4];
    out += Hex[c & 0xF];
}

// The characters of Unicode's general category Cf (format): invisible marks
// that join, separate, reorder or tag text, the byte-order mark among them.
// Made with Python's unicodedata (Unicode 14.0.0):
//   python3 -c 'import unicodedata as u; print([c for c in range(0x110000)
//               if u.category(chr(c)) == "Cf"])'
// and the code points joined into ranges.
constexpr std::pair<char32_t, char32_t> FormatCharacters[] = {
    {0xAD, 0xAD},       {0x600, 0x605},     {0x61C, 0x61C},     {0x6DD, 0x6DD},
    {0x70F, 0x70F},     {0x890, 0x891},     {0x8E2, 0x8E2},     {0x180E, 0x180E},
    {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
    {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
    {0x13430, 0x13438}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};

bool IsFormatCharacter(char32_t c) {
    const auto* const end = std::end(FormatCharacters);
    const auto* it =
        std::upper_bound(std::begin(FormatCharacters), end, c,
                         [](char32_t v, const auto& range) { return v < range.first; });
    return it != std::begin(FormatCharacters) && c <= std::prev(it)->second;
}

// Characters a terminal or editor would not show as themselves: C1 controls,
// the line and paragraph separators, and the format characters. Shown
// escaped, a key cannot pose as another ("K\u200BEY" as "KEY") nor turn the
// rest of a line around.
bool Invisible(char32_t c) {
    return (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || IsFormatCharacter(c);
}

// Appends the character at `i` that is no printable ASCII: as it is where
// it is valid UTF-8 a terminal shows, else each of its bytes as "\xHH".
// With `controlsOnly`, only what a terminal acts on is escaped (C1
// controls, line and paragraph separators); format characters pass, as in
// a file's real name. Where the next one starts.
std::size_t AppendCharacter(std::string& out, std::string_view bytes, std::size_t i,
                            bool controlsOnly = false) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    char32_t decoded = 0;
    const std::size_t n = c < 0x80 ? 0 : text::DecodeUtf8(bytes.substr(i), decoded);
    const bool hidden = controlsOnly ? (decoded >= 0x80 && decoded <= 0x9F) || decoded == 0x2028 ||
                                           decoded == 0x2029
                                     : Invisible(decoded);
    if (n == 0 || hidden) {
        for (std::size_t j = 0; j < (n == 0 ? 1 : n); ++j)
            AppendEscaped(out, static_cast<unsigned char>(bytes[i + j]));
        return i + (n == 0 ? 1 : n);
    }
    out.append(bytes.substr(i, n));
    return i + n;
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
        i = AppendCharacter(out, bytes, i);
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

std::string ShownLogLine(std::string_view line) {
    std::string out = Shown(line);
    const std::size_t colon = out.find(':');
    if (colon == std::string::npos)
        return out;
    std::size_t digits = colon + 1;
    while (digits < out.size() && out[digits] >= '0' && out[digits] <= '9')
        ++digits;
    if (digits > colon + 1 && digits < out.size() && out[digits] == ':')
        out.replace(colon, 1, "\\x3A");
    return out;
}

std::string SafeLine(std::string_view line, bool command) {
    const bool posing = !command && (line.starts_with("::") || line.starts_with("##["));
    const auto raw = [](unsigned char c) { return (c < 0x20 && c != '\t') || c >= 0x7F; };
    if (!posing && std::none_of(line.begin(), line.end(),
                                [&](char c) { return raw(static_cast<unsigned char>(c)); }))
        return std::string(line);
    std::string out;
    out.reserve(line.size() + 8);
    std::size_t i = 0;
    if (posing) {
        AppendEscaped(out, static_cast<unsigned char>(line[0]));
        i = 1;
    }
    while (i < line.size()) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (!raw(c)) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        i = AppendCharacter(out, line, i, command);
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
