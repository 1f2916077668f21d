/*
 * Converts between raw bytes and the QString a memo shows, keeping what Unicode text or the memo
 * would lose. TextFromBytes decodes well-formed UTF-8 and turns other bytes, and characters the
 * memo would change, into escapes, one for each byte. BytesFromText turns escapes back into bytes
 * and encodes the rest as UTF-8. TextOfMemo replaces the separators in a memo's text with plain
 * newlines.
 */
#include "vcl/Text.h"

namespace vcl {
namespace {

void AppendEscaped(QString& out, std::string_view bytes) {
    for (unsigned char b : bytes)
        out.append(EscapeOf(b));
}

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Length of the well-formed UTF-8 sequence at the start of `s` (Unicode table
// 3-7: no overlong forms, no surrogates, nothing above U+10FFFF), or 0.
std::size_t SequenceLength(std::string_view s, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[0]);
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
        // After E0, a second byte below A0 would be an overlong form of something under U+0800;
        // after ED, one above 9F would be a surrogate.
        if (b0 == 0xE0)
            lo = 0xA0;
        else if (b0 == 0xED)
            hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
        // After F0, a second byte below 90 would encode less than U+10000; after F4, one above 8F
        // would pass U+10FFFF.
        if (b0 == 0xF0)
            lo = 0x90;
        else if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    if (s.size() < len)
        return 0;
    const auto b1 = static_cast<unsigned char>(s[1]);
    if (b1 < lo || b1 > hi)
        return 0;
    // Each further byte adds six bits: E2 80 A8 goes from 0x2 to 0x80 to 0x2028.
    cp = (cp << 6) | (b1 & 0x3F);
    for (std::size_t i = 2; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (!IsContinuation(b))
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    return len;
}

// Does not check cp, so callers must pass no surrogate. U+20AC takes the three-byte branch and
// gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace

// QTextDocument turns these into its own block separator or uses them as
// frame markers.
bool MemoRewrites(char32_t c) {
    return c == U'\r' || c == 0x2028 || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1;
}

QString TextFromBytes(std::string_view bytes) {
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Most keys and values are plain ASCII: take such runs in one append,
        // which Qt widens without a per-character call.
        std::size_t run = i;
        // A carriage return ends the run although it is ASCII, so that it reaches the MemoRewrites
        // test below and is escaped.
        while (run < bytes.size() && static_cast<unsigned char>(bytes[run]) < 0x80 &&
               bytes[run] != '\r')
            ++run;
        if (run > i) {
            out.append(QLatin1StringView(bytes.data() + i, static_cast<qsizetype>(run - i)));
            i = run;
            continue;
        }
        char32_t cp = 0;
        const std::size_t len = SequenceLength(bytes.substr(i), cp);
        // Only one byte is given up, and decoding resumes at the next: in E2 41 the E2 is escaped
        // and the 41 still reads as "A".
        if (len == 0) {
            AppendEscaped(out, bytes.substr(i, 1));
            ++i;
            continue;
        }
        // The original bytes are escaped, not the code point, so U+2028 becomes three escapes, for
        // E2, 80 and A8.
        if (MemoRewrites(cp))
            AppendEscaped(out, bytes.substr(i, len));
        else if (cp < 0x10000)
            out.append(QChar(static_cast<char16_t>(cp)));
        else
            out.append(QChar(QChar::highSurrogate(cp))).append(QChar(QChar::lowSurrogate(cp)));
        i += len;
    }
    return out;
}

std::string BytesFromText(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            // Pairs are tested next, before escapes, so the low half is consumed with its high
            // half and never judged alone.
            out.push_back(static_cast<char>(c));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            AppendUtf8(out, QChar::surrogateToUcs4(c, text[i + 1].unicode()));
            ++i;
        } else if (IsEscape(c)) {
            out.push_back(static_cast<char>(c - EscapeBase));
        } else if (QChar::isSurrogate(c)) {
            // A surrogate without its partner has no UTF-8 form, so U+FFFD is written and the
            // original unit is lost.
            AppendUtf8(out, QChar::ReplacementCharacter);
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

// Works on its own copy and swaps one unit for one, so the length and all positions stay the same.
// Separators that were in the bytes are already escapes after TextFromBytes and are not touched
// here.
QString TextOfMemo(QString text) {
    for (QChar& c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
    }
    return text;
}

} // namespace vcl
