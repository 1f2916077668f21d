#include "xliff/Writer.h"

#include "text/Utf8.h"

#include <algorithm>
#include <cstdio>

namespace xliff {

namespace {

// What XML 1.0 lets a document hold: no C0 control but tab, LF and CR, no
// U+FFFE or U+FFFF (and no surrogate, which no table text decodes to).
bool XmlCarries(char32_t c) {
    if (c < 0x20)
        return c == '\t' || c == '\n' || c == '\r';
    return c != 0xFFFE && c != 0xFFFF;
}

bool IsNameStart(char32_t c) {
    return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
           (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c) {
    return IsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

std::string Hex(char32_t c) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(c));
    return digits;
}

// The first fault of `bytes` in `text`: a byte sequence that is no
// character, or (with `xmlOnly`) a character XML cannot carry.
std::optional<std::string> FaultOf(const text::TableCodec& text, std::string_view bytes,
                                   bool xmlOnly, std::string_view carriedBy) {
    for (std::size_t at = 0; at < bytes.size();) {
        at += text.AsciiRun(bytes.substr(at));
        if (at == bytes.size())
            break;
        const text::TableCodec::Char ch = text.Next(bytes.substr(at));
        if (ch.fault == text::TableCodec::Fault::Invalid)
            return "holds bytes that are not " + text.Name();
        if (ch.fault == text::TableCodec::Fault::Rewritten)
            return "holds U+" + Hex(ch.c) + " in bytes that " + text.Name() +
                   " writes otherwise, so a translation tool would not give them back";
        if (xmlOnly && !XmlCarries(ch.c))
            return "holds U+" + Hex(ch.c) + ", which " + std::string(carriedBy) + " cannot carry";
        at += ch.length;
    }
    return std::nullopt;
}

// The lines of a comment whose bytes are characters of the table's
// encoding: a comment is a note for people, and a line it cannot show is
// left out of it rather than refuse the file.
std::string Readable(const text::TableCodec& text, std::string_view comment) {
    std::string kept;
    catalog::ForEachLine(comment, [&](std::string_view line) {
        if (FaultOf(text, line, false, {}))
            return;
        if (!kept.empty())
            kept += '\n';
        kept.append(line);
    });
    return kept;
}

} // namespace

std::string LanguageTag(std::string_view name) {
    // xml:lang's form: letters, then groups of letters and digits after "-".
    std::string tag;
    std::size_t group = 0;
    for (const char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (c == '_' || c == '-') {
            if (group == 0)
                return {};
            tag += '-';
            group = 0;
        } else if (letter || (digit && tag.find('-') != std::string::npos)) {
            if (++group > 8)
                return {};
            tag += c;
        } else {
            return {};
        }
    }
    if (group == 0)
        return {};
    // A language's own code has two or three letters (ISO 639); a longer
    // first part is a name that only looks like a tag.
    const std::size_t primary = std::min(tag.find('-'), tag.size());
    return primary == 2 || primary == 3 ? tag : std::string();
}

bool Writer::KeyIsId(std::string_view key) const {
    if (version_ == Version::V1_2)
        return true;
    // 2.0 ids are NMTOKENs: name characters only.
    for (std::size_t at = 0; at < key.size();) {
        const text::TableCodec::Char ch = text_.Next(key.substr(at));
        if (ch.length == 0 || !IsNameChar(ch.c))
            return false;
        at += ch.length;
    }
    return !key.empty();
}

std::optional<Writer::Refusal> Writer::Refuse(const Message& m) const {
    const bool v12 = version_ == Version::V1_2;
    // A 2.0 unit carries a key XML cannot as hex in an attribute of ours.
    if (auto why = FaultOf(text_, m.key, v12, "an XML attribute"))
        return Refusal{Field::Key, std::move(*why)};
    // 2.0 carries every character in a text as <cp/>; 1.2 has no such thing.
    const std::string_view carrier = "XLIFF 1.2 (XLIFF 2.0 can: --version 2.0)";
    if (auto why = FaultOf(text_, m.source, v12, carrier))
        return Refusal{Field::Source, std::move(*why)};
    if (auto why = FaultOf(text_, m.translation, v12, carrier))
        return Refusal{Field::Translation, std::move(*why)};
    // Notes are for people, not read back: what XML cannot carry there is
    // shown as U+FFFD.
    if (m.hasPrevious)
        if (auto why = FaultOf(text_, m.previousSource, false, {}))
            return Refusal{Field::PreviousSource, std::move(*why)};
    return std::nullopt;
}

void Writer::AppendEscaped(std::string& out, std::string_view bytes, Place place) const {
    const bool attribute = place == Place::Attribute;
    // What is written as a reference: markup, a CR (which a reader would
    // turn into LF), in a text the ">" of "]]>", in an attribute its quote
    // and the tabs and line ends a reader would turn into spaces.
    const auto reference = [attribute](char32_t c) -> const char* {
        switch (c) {
        case '<':
            return "&lt;";
        case '&':
            return "&amp;";
        case '\r':
            return "&#13;";
        case '>':
            return attribute ? nullptr : "&gt;";
        case '"':
            return attribute ? "&quot;" : nullptr;
        case '\t':
            return attribute ? "&#9;" : nullptr;
        case '\n':
            return attribute ? "&#10;" : nullptr;
        default:
            return nullptr;
        }
    };
    const std::string_view marked = attribute ? "<&\"" : "<&>";
    for (std::size_t at = 0; at < bytes.size();) {
        // Printable ASCII goes in runs: character by character is what
        // export spent its time on (bench/README.md).
        const std::size_t run = at + text_.AsciiRun(bytes.substr(at));
        while (at < run) {
            const std::size_t plain = std::min(run, bytes.find_first_of(marked, at));
            out.append(bytes.substr(at, plain - at));
            if (plain < run)
                out += reference(static_cast<unsigned char>(bytes[plain]));
            at = plain < run ? plain + 1 : run;
        }
        if (at == bytes.size())
            break;
        const text::TableCodec::Char ch = text_.Next(bytes.substr(at));
        at += ch.length == 0 ? 1 : ch.length;
        if (const char* ref = ch.length == 0 ? nullptr : reference(ch.c))
            out += ref;
        else if (ch.length != 0 && XmlCarries(ch.c))
            text::AppendUtf8(out, ch.c);
        else if (ch.length != 0 && place == Place::Segment && version_ == Version::V2_0)
            out += "<cp hex=\"" + Hex(ch.c) + "\"/>";
        else
            text::AppendUtf8(out, 0xFFFD);
    }
}

void Writer::AppendAttribute(std::string& out, std::string_view name,
                             std::string_view bytes) const {
    out += ' ';
    out += name;
    out += "=\"";
    AppendEscaped(out, bytes, Place::Attribute);
    out += '"';
}

void Writer::AppendNote(std::string& out, std::string_view text, std::string_view category) const {
    if (version_ == Version::V1_2) {
        out += "        <note";
        if (!category.empty())
            out += " from=\"resmerge\"";
        if (category == "previous-source")
            out += " annotates=\"source\"";
    } else {
        out += "        <note";
        if (!category.empty()) {
            out += " category=\"";
            out += category;
            out += '"';
        }
        if (category == "previous-source")
            out += " appliesTo=\"source\"";
    }
    out += '>';
    AppendEscaped(out, text, Place::Note);
    out += "</note>\n";
}

void Writer::Begin(std::string& out, const Header& header) const {
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const std::string source = header.sourceLanguage.empty() ? "und" : header.sourceLanguage;
    if (version_ == Version::V1_2) {
        out += "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:1.2\" version=\"1.2\">\n";
        out += "  <file";
        AppendAttribute(out, "original", header.original);
        AppendAttribute(out, "source-language", source);
        if (!header.targetLanguage.empty())
            AppendAttribute(out, "target-language", header.targetLanguage);
        out += " datatype=\"plaintext\">\n";
        out += "    <header>\n"
               "      <tool tool-id=\"resmerge\" tool-name=\"resmerge\"/>\n"
               "      <note from=\"resmerge\">";
        out += EncodingNote;
        out += text_.Name(); // what import gives back
        out += "</note>\n"
               "    </header>\n"
               "    <body>\n";
    } else {
        out += "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:2.0\" version=\"2.0\" "
               "xmlns:res=\"";
        out += ResmergeNs;
        out += '"';
        AppendAttribute(out, "srcLang", source);
        if (!header.targetLanguage.empty())
            AppendAttribute(out, "trgLang", header.targetLanguage);
        out += ">\n  <file id=\"f1\"";
        AppendAttribute(out, "original", header.original);
        // A table's value is one text: a tool that split it into sentences
        // would give back several.
        out += " canResegment=\"no\">\n";
        out += "    <notes>\n      <note category=\"resmerge\">";
        out += EncodingNote;
        out += text_.Name(); // what import gives back
        out += "</note>\n    </notes>\n";
    }
}

void Writer::Append(std::string& out, const Message& m, std::string_view id,
                    const Candidate* candidate) const {
    const bool hasTarget = m.state != State::Untranslated;
    const char* stateNames12[] = {"translated", "needs-translation", "needs-review-translation",
                                  "translated"};
    const char* stateNames20[] = {"translated", "initial", "initial", "translated"};
    const auto index = static_cast<std::size_t>(m.state);
    if (version_ == Version::V1_2) {
        out += "      <trans-unit";
        AppendAttribute(out, "id", id);
        AppendAttribute(out, "resname", m.key);
        out += " xml:space=\"preserve\"";
        if (m.state == State::Translated)
            out += " approved=\"yes\"";
        if (m.state == State::Obsolete)
            out += " translate=\"no\"";
        out += ">\n        <source>";
        AppendEscaped(out, m.source, Place::Segment);
        out += "</source>\n        <target state=\"";
        out += stateNames12[index];
        out += "\">";
        if (hasTarget)
            AppendEscaped(out, m.translation, Place::Segment);
        out += "</target>\n";
    } else {
        out += "    <unit";
        AppendAttribute(out, "id", id);
        AppendAttribute(out, "name", m.key);
        if (FaultOf(text_, m.key, true, {})) {
            out += " res:key=\"";
            for (std::size_t at = 0; at < m.key.size();) {
                const text::TableCodec::Char ch = text_.Next(std::string_view(m.key).substr(at));
                std::string utf8;
                text::AppendUtf8(utf8, ch.c);
                for (const char b : utf8)
                    out += Hex(static_cast<unsigned char>(b)).substr(2);
                at += ch.length;
            }
            out += '"';
        }
        out += " xml:space=\"preserve\"";
        if (m.state == State::Obsolete)
            out += " translate=\"no\"";
        out += ">\n";
    }
    const std::string comment = Readable(text_, m.comment);
    const bool notes = !comment.empty() || m.hasPrevious || m.state == State::Obsolete;
    if (version_ == Version::V2_0 && notes)
        out += "      <notes>\n";
    if (!comment.empty())
        AppendNote(out, comment, m.comment == NotInTable ? "resmerge" : "");
    if (m.state == State::Obsolete)
        AppendNote(out, ObsoleteNote, "resmerge");
    if (m.hasPrevious)
        AppendNote(out, "previous source: " + m.previousSource, "previous-source");
    if (version_ == Version::V1_2) {
        if (candidate != nullptr) {
            out +=
                "        <alt-trans match-quality=\"" + std::to_string(candidate->quality) + "\"";
            AppendAttribute(out, "origin", candidate->origin);
            out += ">\n          <source>";
            AppendEscaped(out, candidate->source, Place::Segment);
            out += "</source>\n          <target>";
            AppendEscaped(out, candidate->translation, Place::Segment);
            out += "</target>\n        </alt-trans>\n";
        }
        out += "      </trans-unit>\n";
        return;
    }
    if (notes)
        out += "      </notes>\n";
    out += "      <segment state=\"";
    out += stateNames20[index];
    out += "\">\n        <source>";
    AppendEscaped(out, m.source, Place::Segment);
    out += "</source>\n";
    if (hasTarget) {
        out += "        <target>";
        AppendEscaped(out, m.translation, Place::Segment);
        out += "</target>\n";
    }
    out += "      </segment>\n    </unit>\n";
}

void Writer::End(std::string& out) const {
    if (version_ == Version::V1_2)
        out += "    </body>\n  </file>\n</xliff>\n";
    else
        out += "  </file>\n</xliff>\n";
}

} // namespace xliff
