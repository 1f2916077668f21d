#include "text/Encoding.h"

#include "text/Utf8.h"
#include "text/WidgetText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace text {

namespace {

// A character of the code page's tables that the widgets can show as
// itself; any other is shown as the escapes of its bytes.
bool Shows(char16_t c) {
    return c != CodePageTable::NoChar && !MemoRewrites(c);
}

} // namespace

Encoding::Encoding(TableEncoding encoding)
    : encoding_(encoding), codec_(encoding), name_(encoding.Name()) {}

QString Encoding::ToText(std::string_view bytes) const {
    if (IsUtf8())
        return TextFromBytes(bytes);
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        if (codec_.AsciiSame()) {
            std::size_t run = i;
            while (run < n && static_cast<unsigned char>(bytes[run]) < 0x80 && bytes[run] != '\r')
                ++run;
            if (run > i) {
                out.append(QLatin1StringView(bytes.data() + i, static_cast<qsizetype>(run - i)));
                i = run;
                continue;
            }
        }
        const TableCodec::Char ch = codec_.Next(bytes.substr(i));
        if (ch.fault != TableCodec::Fault::Invalid && Shows(static_cast<char16_t>(ch.c))) {
            out.append(QChar(static_cast<char16_t>(ch.c)));
        } else {
            for (std::size_t k = 0; k < ch.span; ++k)
                out.append(EscapeOf(static_cast<unsigned char>(bytes[i + k])));
        }
        i += ch.span;
    }
    return out;
}

namespace {

// The character at `i` of `text`, and how many units it takes.
char32_t CharacterAt(QStringView text, qsizetype i, qsizetype& units) {
    const char16_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(c, text[i + 1].unicode());
    }
    units = 1;
    return c;
}

enum class WrittenAs { Nothing, Itself, Decomposed };

// Appends the bytes of `c` to `out`; Nothing, leaving `out` as it was, when
// the code page has none. A letter the code page lacks as one character may
// still be written as a letter it has and combining accents, as Vietnamese
// is in Windows-1258 ("\u1ebf" as "\u00ea" and U+0301): its canonical
// decomposition, recomposed as far as the code page has the base letter.
WrittenAs AppendCharacter(const TableCodec& codec, char32_t c, std::string& out) {
    if (c > 0xFFFF)
        return WrittenAs::Nothing;
    if (IsEscape(static_cast<char16_t>(c))) {
        out.push_back(static_cast<char>(c - EscapeBase));
        return WrittenAs::Itself;
    }
    if (codec.Append(out, c))
        return WrittenAs::Itself;
    if (QChar::decompositionTag(c) != QChar::Canonical)
        return WrittenAs::Nothing;
    const QString parts =
        QString(QChar(static_cast<char16_t>(c))).normalized(QString::NormalizationForm_D);
    for (qsizetype k = parts.size() - 1; k > 0; --k) {
        const QString base = parts.left(k).normalized(QString::NormalizationForm_C);
        std::string bytes;
        if (base.size() != 1 || !codec.Append(bytes, base[0].unicode()))
            continue;
        bool all = true;
        for (qsizetype j = k; j < parts.size() && all; ++j) {
            const char16_t mark = parts[j].unicode();
            all = !QChar::isSurrogate(mark) && codec.Append(bytes, mark);
        }
        if (all) {
            out += bytes;
            return WrittenAs::Decomposed;
        }
    }
    return WrittenAs::Nothing;
}

} // namespace

void Encoding::Write(QStringView text, std::string& out, QString* shows,
                     std::optional<char32_t>* firstUnwritable) const {
    for (qsizetype i = 0, units = 1; i < text.size(); i += units) {
        const char32_t c = CharacterAt(text, i, units);
        const QStringView itself = text.sliced(i, units);
        if (IsUtf8()) {
            // As BytesFromText: a lone surrogate that is no escape is U+FFFD.
            const bool escape = units == 1 && IsEscape(static_cast<char16_t>(c));
            const bool lone = units == 1 && QChar::isSurrogate(c) && !escape;
            if (escape)
                out.push_back(static_cast<char>(c - EscapeBase));
            else
                AppendUtf8(out, lone ? char32_t{0xFFFD} : c);
            if (shows != nullptr)
                shows->append(lone ? QStringView(u"\ufffd") : itself);
            continue;
        }
        const std::size_t from = out.size();
        switch (AppendCharacter(codec_, c, out)) {
        case WrittenAs::Itself:
            if (shows != nullptr)
                shows->append(itself);
            continue;
        case WrittenAs::Decomposed:
            if (shows != nullptr)
                shows->append(ToText(std::string_view(out).substr(from)));
            continue;
        case WrittenAs::Nothing:
            break;
        }
        out.push_back('?');
        if (shows != nullptr)
            shows->append(u'?');
        if (firstUnwritable != nullptr && !*firstUnwritable)
            *firstUnwritable = c;
    }
}

std::string Encoding::FromText(const QString& text,
                               std::optional<char32_t>* firstUnwritable) const {
    if (firstUnwritable != nullptr)
        firstUnwritable->reset();
    if (IsUtf8())
        return BytesFromText(text);
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    Write(text, out, nullptr, firstUnwritable);
    return out;
}

std::size_t Encoding::UnitAt(std::string_view bytes, std::size_t i, qsizetype& chars) const {
    const auto b = static_cast<unsigned char>(bytes[i]);
    chars = 1;
    if (IsUtf8()) {
        char32_t c = 0;
        const std::size_t n = b < 0x80 ? 1 : DecodeUtf8(bytes.substr(i), c);
        if (n == 0)
            return 1;
        if (n > 1 && MemoRewrites(c))
            chars = static_cast<qsizetype>(n);
        else if (c > 0xFFFF)
            chars = 2;
        return n;
    }
    const TableCodec::Char ch = codec_.Next(bytes.substr(i));
    if (ch.span == 2 &&
        (ch.fault == TableCodec::Fault::Invalid || !Shows(static_cast<char16_t>(ch.c))))
        chars = 2;
    return ch.span;
}

Encoding::Written Encoding::FromEditedText(const QString& text, std::string_view shownFrom) const {
    Written written;
    const QString shown = ToText(shownFrom);
    if (text == shown) {
        written.bytes = shownFrom;
        return written;
    }
    // What the user left as it was, at the start and at the end.
    const qsizetype most = std::min(text.size(), shown.size());
    qsizetype same = 0;
    while (same < most && text[same] == shown[same])
        ++same;
    qsizetype sameAtEnd = 0;
    while (sameAtEnd < most - same &&
           text[text.size() - 1 - sameAtEnd] == shown[shown.size() - 1 - sameAtEnd])
        ++sameAtEnd;
    // Kept in whole units only: half a pair is not the character it was.
    std::size_t headBytes = 0, tailFrom = shownFrom.size();
    qsizetype headChars = 0, tailChars = 0;
    std::size_t i = 0;
    qsizetype chars = 0;
    while (i < shownFrom.size()) {
        if (chars >= shown.size() - sameAtEnd) {
            tailFrom = i;
            tailChars = shown.size() - chars;
            break;
        }
        qsizetype unitChars = 0;
        i += UnitAt(shownFrom, i, unitChars);
        chars += unitChars;
        if (chars <= same) {
            headBytes = i;
            headChars = chars;
        }
    }

    written.bytes.reserve(shownFrom.size() + static_cast<std::size_t>(text.size()));
    written.bytes.append(shownFrom.substr(0, headBytes));
    QString expected = text.left(headChars);
    Write(QStringView(text).sliced(headChars, text.size() - headChars - tailChars), written.bytes,
          &expected, &written.unwritable);
    written.bytes.append(shownFrom.substr(tailFrom));
    expected.append(QStringView(text).last(tailChars));

    // A byte kept as an escape stood before other bytes than it does now:
    // the reader may take it together with them.
    const QString readBack = ToText(written.bytes);
    if (readBack == expected)
        return written;
    qsizetype k = 0;
    while (k < readBack.size() && k < expected.size() && readBack[k] == expected[k])
        ++k;
    // The character that goes astray is the one the difference starts at,
    // or the escape before it, still shown alone but now before a pair it
    // swallows.
    auto escapeAt = [&](qsizetype j) {
        return IsEscape(expected[j].unicode()) && (j == 0 || !expected[j - 1].isHighSurrogate());
    };
    if (k == expected.size() || (!escapeAt(k) && k > 0 && escapeAt(k - 1)))
        --k;
    if (k > 0 && expected[k].isLowSurrogate() && expected[k - 1].isHighSurrogate())
        --k;
    qsizetype units = 1;
    const char32_t c = CharacterAt(expected, k, units);
    written.misread = c;
    const bool escape = units == 1 && escapeAt(k);
    const auto byte = static_cast<unsigned char>(c - EscapeBase);
    written.joined = !escape || (IsUtf8() ? LeadOf(byte).length >= 2 : codec_.IsLead(byte));
    return written;
}

std::optional<char32_t> Encoding::FirstUnwritable(const QString& text) const {
    std::optional<char32_t> first;
    if (!IsUtf8())
        FromText(text, &first);
    return first;
}

const Encoding& Encoding::Of(TableEncoding encoding) {
    static const Encoding utf8(TableEncoding::Utf8());
    static const std::vector<std::unique_ptr<Encoding>> codePages = [] {
        std::vector<std::unique_ptr<Encoding>> all;
        for (int n : CodePages())
            all.emplace_back(new Encoding(*TableEncoding::CodePage(n)));
        return all;
    }();
    if (encoding.IsUtf8())
        return utf8;
    for (const auto& e : codePages) {
        if (e->encoding_ == encoding)
            return *e;
    }
    // Every TableEncoding that is no UTF-8 is one of CodePages().
    std::abort();
}

const Encoding* Encoding::CodePage(int number) {
    const std::optional<TableEncoding> encoding = TableEncoding::CodePage(number);
    return encoding ? &Of(*encoding) : nullptr;
}

std::string CharacterName(char32_t c) {
    char name[16];
    std::snprintf(name, sizeof name, c <= 0xFFFF ? "\\u%04x" : "\\U%08x", static_cast<unsigned>(c));
    return name;
}

} // namespace text
