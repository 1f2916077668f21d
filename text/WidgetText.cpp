/*
 * Turns stored bytes into widget text and back, with no state between calls. Going out, the bytes
 * are taken as ASCII runs or one decoded sequence at a time; coming back, each UTF-16 unit or
 * surrogate pair shows by its value alone which bytes it stands for. Raw memo text needs
 * TextOfMemo before BytesFromText, or its line breaks would be written as the bytes of U+2029 or
 * U+2028.
 */
#include "text/WidgetText.h"

#include "text/Utf8.h"

namespace text {
namespace {

void AppendEscaped(QString& out, std::string_view bytes) {
    for (unsigned char b : bytes)
        out.append(EscapeOf(b));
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
        // CR is ASCII too, but must end the run to reach the MemoRewrites test below.
        while (run < bytes.size() && static_cast<unsigned char>(bytes[run]) < 0x80 &&
               bytes[run] != '\r')
            ++run;
        if (run > i) {
            out.append(QLatin1StringView(bytes.data() + i, static_cast<qsizetype>(run - i)));
            i = run;
            continue;
        }
        char32_t cp = 0;
        const std::size_t len = DecodeUtf8(bytes.substr(i), cp);
        // Only one byte is given up, so decoding resumes at the very next: E2 82 41 gives U+DCE2,
        // U+DC82, then "A".
        if (len == 0) {
            AppendEscaped(out, bytes.substr(i, 1));
            ++i;
            continue;
        }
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
            out.push_back(static_cast<char>(c));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            AppendUtf8(out, QChar::surrogateToUcs4(c, text[i + 1].unicode()));
            // Skips the low half, which could otherwise pass for an escape: U+1F400 is D83D DC00,
            // and DC00 alone means byte 00.
            ++i;
        } else if (IsEscape(c)) {
            out.push_back(static_cast<char>(c - EscapeBase));
        } else if (QChar::isSurrogate(c)) {
            AppendUtf8(out, QChar::ReplacementCharacter);
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

QString TextOfMemo(QString text) {
    // One unit replaces one unit, so length and positions stay the same.
    for (QChar& c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
    }
    return text;
}

} // namespace text
