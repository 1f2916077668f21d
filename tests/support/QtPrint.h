#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <ostream>
#include <string>

// Readable QStrings in test failure messages: the text, and the UTF-16 code
// units in hex, since the interesting strings hold escapes and separators.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << "\" [";
    for (QChar c : s)
        *os << ' ' << std::hex << static_cast<unsigned>(c.unicode()) << std::dec;
    *os << " ]";
}

inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '{';
    for (const QString& s : list) {
        *os << ' ';
        PrintTo(s, os);
    }
    *os << " }";
}

inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << '(' << r.x() << ", " << r.y() << ' ' << r.width() << 'x' << r.height() << ')';
}

// A QString of exactly these UTF-16 code units. Not
// QString::fromStdU16String: that drops a leading byte-order mark.
inline QString Utf16(const std::u16string& units) {
    return QString(reinterpret_cast<const QChar*>(units.data()),
                   static_cast<qsizetype>(units.size()));
}

// Bytes as hex pairs, for failure messages about byte strings.
inline std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
        out += ' ';
    }
    return out;
}
