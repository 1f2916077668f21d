#include "text/Encoding.h"

#include "text/WidgetText.h"

#include <cstdio>
#include <memory>

namespace text {

namespace {

// A character of the code page's tables that the widgets can show as
// itself; any other is shown as the escapes of its bytes.
bool Shows(char16_t c) {
    return c != CodePageTable::NoChar && !MemoRewrites(c);
}

} // namespace

Encoding::Encoding(const CodePageTable* table)
    : table_(table), name_(table == nullptr ? "UTF-8" : table->Name()) {}

QString Encoding::ToText(std::string_view bytes) const {
    if (IsUtf8())
        return TextFromBytes(bytes);
    const CodePageTable& t = *table_;
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        if (t.AsciiSame()) {
            std::size_t run = i;
            while (run < n && static_cast<unsigned char>(bytes[run]) < 0x80 && bytes[run] != '\r')
                ++run;
            if (run > i) {
                out.append(QLatin1StringView(bytes.data() + i, static_cast<qsizetype>(run - i)));
                i = run;
                continue;
            }
        }
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (t.IsLead(b) && i + 1 < n && t.IsTrail(static_cast<unsigned char>(bytes[i + 1]))) {
            const auto r = static_cast<unsigned char>(bytes[i + 1]);
            const char16_t c = t.Pair(b, r);
            if (Shows(c)) {
                out.append(QChar(c));
            } else {
                out.append(EscapeOf(b));
                out.append(EscapeOf(r));
            }
            i += 2;
            continue;
        }
        if (const char16_t c = t.Single(b); Shows(c))
            out.append(QChar(c));
        else
            out.append(EscapeOf(b));
        ++i;
    }
    return out;
}

namespace {

// The character at `i` of `text`, and how many units it takes.
char32_t CharacterAt(const QString& text, qsizetype i, qsizetype& units) {
    const char16_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(c, text[i + 1].unicode());
    }
    units = 1;
    return c;
}

void AppendCode(std::string& out, CodePageTable::BytesCode code) {
    if (code < 0x200) {
        out.push_back(static_cast<char>(code & 0xFF));
    } else {
        out.push_back(static_cast<char>(code >> 8));
        out.push_back(static_cast<char>(code & 0xFF));
    }
}

// Appends the bytes of `c` to `out`; false, leaving `out` as it was, when
// the code page has none. A letter the code page lacks as one character may
// still be written as a letter it has and combining accents, as Vietnamese
// is in Windows-1258 ("\u1ebf" as "\u00ea" and U+0301): its canonical
// decomposition, recomposed as far as the code page has the base letter.
bool AppendCharacter(const CodePageTable& table, char32_t c, std::string& out) {
    if (c > 0xFFFF)
        return false;
    if (IsEscape(static_cast<char16_t>(c))) {
        out.push_back(static_cast<char>(c - EscapeBase));
        return true;
    }
    if (table.BytesOf(static_cast<char16_t>(c)) != 0) {
        AppendCode(out, table.BytesOf(static_cast<char16_t>(c)));
        return true;
    }
    if (QChar::decompositionTag(c) != QChar::Canonical)
        return false;
    const QString parts =
        QString(QChar(static_cast<char16_t>(c))).normalized(QString::NormalizationForm_D);
    for (qsizetype k = parts.size() - 1; k > 0; --k) {
        const QString base = parts.left(k).normalized(QString::NormalizationForm_C);
        if (base.size() != 1 || table.BytesOf(base[0].unicode()) == 0)
            continue;
        std::string bytes;
        AppendCode(bytes, table.BytesOf(base[0].unicode()));
        bool all = true;
        for (qsizetype j = k; j < parts.size() && all; ++j) {
            const char16_t mark = parts[j].unicode();
            all = !QChar::isSurrogate(mark) && table.BytesOf(mark) != 0;
            if (all)
                AppendCode(bytes, table.BytesOf(mark));
        }
        if (all) {
            out += bytes;
            return true;
        }
    }
    return false;
}

} // namespace

std::string Encoding::FromText(const QString& text,
                               std::optional<char32_t>* firstUnwritable) const {
    if (firstUnwritable != nullptr)
        firstUnwritable->reset();
    if (IsUtf8())
        return BytesFromText(text);
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0, units = 1; i < text.size(); i += units) {
        const char32_t c = CharacterAt(text, i, units);
        if (AppendCharacter(*table_, c, out))
            continue;
        out.push_back('?');
        if (firstUnwritable != nullptr && !*firstUnwritable)
            *firstUnwritable = c;
    }
    return out;
}

std::optional<char32_t> Encoding::FirstUnwritable(const QString& text) const {
    std::optional<char32_t> first;
    if (!IsUtf8())
        FromText(text, &first);
    return first;
}

const Encoding& Encoding::Utf8() {
    static const Encoding utf8(nullptr);
    return utf8;
}

const Encoding* Encoding::CodePage(int number) {
    static const std::vector<std::unique_ptr<Encoding>> all = [] {
        std::vector<std::unique_ptr<Encoding>> encodings;
        for (int n : CodePages())
            encodings.emplace_back(new Encoding(CodePageTable::Find(n)));
        return encodings;
    }();
    for (const auto& e : all) {
        if (e->table_->Number() == number)
            return e.get();
    }
    return nullptr;
}

std::string CharacterName(char32_t c) {
    char name[16];
    std::snprintf(name, sizeof name, c <= 0xFFFF ? "\\u%04x" : "\\U%08x", static_cast<unsigned>(c));
    return name;
}

} // namespace text
