#pragma once

#include <QString>

#include <string>
#include <string_view>

// Byte strings <-> widget text, losslessly.
//
// The program keeps every key and value as raw bytes, but Qt widgets hold
// QString, and every Qt decoder replaces what is not valid UTF-8. So the
// conversion is ours:
//  - valid UTF-8 becomes its characters;
//  - every other byte becomes one escape character, U+DC00 + byte, a lone low
//    surrogate that valid UTF-8 can never produce, so decoding is unambiguous;
//  - the characters a QPlainTextEdit rewrites (CR, U+2028, U+2029, U+FDD0,
//    U+FDD1) are escaped the same way, byte by byte, so the editor keeps them.
// BytesFromText(TextFromBytes(b)) == b for every byte string b.
namespace text {

QString TextFromBytes(std::string_view bytes);

// The escape of one byte that the text cannot show as a character: U+DC00 +
// the byte. Every conversion, in UTF-8 or a code page, uses this one rule.
constexpr char16_t EscapeBase = 0xDC00;
inline QChar EscapeOf(unsigned char byte) {
    return QChar(static_cast<char16_t>(EscapeBase + byte));
}
inline bool IsEscape(char16_t c) {
    return c >= EscapeBase && c <= EscapeBase + 0xFF;
}

// The inverse. A lone surrogate outside the escape range cannot be written as
// UTF-8 and becomes U+FFFD; decoded bytes never produce one.
std::string BytesFromText(const QString& text);

// The characters a QPlainTextEdit does not give back as they were put in:
// CR, U+2028, U+2029, U+FDD0, U+FDD1. Shown escaped, byte by byte.
bool MemoRewrites(char32_t c);

// What a memo's document holds, as the text it stands for: the paragraph and
// line separators that the document uses for line breaks (Enter, Shift+Enter,
// a pasted CR LF) become LF. Text from TextFromBytes never holds them
// unescaped.
QString TextOfMemo(QString rawDocumentText);

} // namespace text
