#include "po/Writer.h"

#include "po/Reader.h"
#include "po/Scan.h"
#include "po/Strings.h"

#include <algorithm>
#include <cstring>

namespace po {

using catalog::Message;
using catalog::State;

void AppendHeader(std::string& out, const Header& header, const Charset& charset) {
    out += "# " + header.comment + "\n";
    out += "msgid \"\"\nmsgstr \"\"\n";
    for (const std::string& field : {
             "Project-Id-Version: " + header.project,
             std::string("Report-Msgid-Bugs-To: "),
             "POT-Creation-Date: " + header.date,
             "PO-Revision-Date: " + header.date,
             std::string("Last-Translator: "),
             "Language-Team: " + header.language,
             "Language: " + header.language,
             std::string("MIME-Version: 1.0"),
             "Content-Type: text/plain; charset=" + charset.GettextName(),
             std::string("Content-Transfer-Encoding: 8bit"),
         })
        out += "\"" + field + "\\n\"\n";
}

void AppendMessage(std::string& out, const Message& m, const Charset& charset,
                   std::string_view format) {
    out += '\n';
    catalog::ForEachLine(m.comment, [&](std::string_view line) {
        // A comment goes as it is, with no escapes: a line the charset
        // cannot carry is left out of the note rather than break the file.
        if (charset.Codec().FirstInvalid(line) != std::string_view::npos)
            return;
        out += "#. ";
        out.append(line);
        out += '\n';
    });
    const bool obsolete = m.state == State::Obsolete;
    std::string_view str = m.translation;
    if (m.state == State::Untranslated) {
        // An empty msgstr: PO editors show it to do.
        str = {};
    } else if (str.empty() && obsolete) {
        // gettext's tools drop an obsolete entry without a msgstr, and
        // msgmerge drops the "#." comments of obsolete entries: the mark goes
        // in a translator's comment, the msgstr holds any text.
        out += "# ";
        out += EmptyOnPurpose;
        out += '\n';
        str = m.source.empty() ? std::string_view(m.key) : std::string_view(m.source);
    } else if (str.empty() && !m.source.empty()) {
        out += "#. ";
        out += EmptyOnPurpose;
        out += '\n';
    }
    const bool fuzzy = m.state == State::Fuzzy;
    const std::string_view flag = obsolete ? std::string_view() : format;
    if (fuzzy || !flag.empty()) {
        out += fuzzy ? (flag.empty() ? "#, fuzzy" : "#, fuzzy, ") : "#, ";
        out.append(flag);
        out += '\n';
    }
    if (fuzzy && m.hasPrevious)
        AppendString(out, "#| ", "msgid", m.previousSource, charset);
    const std::string_view prefix = obsolete ? "#~ " : "";
    AppendString(out, prefix, "msgctxt", m.key, charset);
    AppendString(out, prefix, "msgid", m.source, charset);
    AppendString(out, prefix, "msgstr", str, charset);
}

std::optional<std::string> Unwritable(std::string_view text, const Charset& charset,
                                      bool* strayBytes) {
    const auto notCharset = [&] { return "bytes that are not " + charset.GettextName(); };
    if (!charset.Codec().AsciiSame() &&
        charset.Codec().FirstInvalid(text) != std::string_view::npos)
        return notCharset();
    // glibc's CP1255 converter composes Hebrew letters with the points that
    // may follow them, and gettext 0.21 aborts on what it gives back.
    const bool hebrew = charset.CodePage() == 1255;
    for (std::size_t i = 0;;) {
        // Only NUL, 0x04 and what is not ASCII need a look.
        i += scan::First(
            text.data() + i, text.size() - i,
            [](unsigned char c) { return c == 0 || c == 4 || c >= 0x80; },
            [](auto v) { return scan::AtMost(v, 4) | scan::High(v); });
        if (i == text.size())
            return std::nullopt;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0)
            return "a NUL byte, which a PO file cannot carry";
        if (c == 4)
            return "the byte 0x04, which gettext takes for the end of a msgctxt (msgfmt -c "
                   "refuses it)";
        if (c < 0x80) {
            ++i;
            continue;
        }
        const std::size_t n = charset.Codec().CharLength(text.substr(i));
        if (n == 0 && strayBytes != nullptr && charset.IsUtf8()) {
            *strayBytes = true;
            ++i;
            continue;
        }
        if (n == 0)
            return notCharset();
        if (hebrew && ((c >= 0xD4 && c <= 0xD6) || (c >= 0xE0 && c <= 0xFA)))
            return "Hebrew letters, on which gettext's tools abort in a CP1255 PO file: "
                   "export with --encoding UTF-8, and import with --encoding CP1255";
        i += n;
    }
}

} // namespace po
