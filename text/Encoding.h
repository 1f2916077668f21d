#pragma once

#include "text/CodePageTable.h"
#include "text/TableCodec.h"
#include "text/TableEncoding.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How a table's bytes become widget text: UTF-8, or a Windows code page for
// a table made on a system whose text was one. Either way the conversion is
// lossless, as in WidgetText.h: a byte or pair the code page does not map
// stays one escape character per byte, as invalid UTF-8 does, and so do the
// characters a memo would rewrite.
//
// A code page may have several sequences for one character (CP932 has 87 90
// and 81 E0 for U+2252), and each is shown as that character, so text alone
// cannot say which it was: FromText writes the one Windows writes, and
// FromEditedText, given the bytes the text was shown from, keeps them where
// the text was not changed. So FromEditedText(ToText(b), b) gives b for
// every byte string b, in every encoding.
namespace text {

class Encoding {
public:
    static const Encoding& Utf8() { return Of(TableEncoding::Utf8()); }
    // The conversion of a table in `encoding`: one object per encoding.
    static const Encoding& Of(TableEncoding encoding);
    // The Windows code page `number` (1252, 1251, 932, ...) when it is one of
    // the table code pages of CodePages(), else nullptr.
    static const Encoding* CodePage(int number);
    static const std::vector<int>& CodePages() { return CodePageTable::Numbers(); }

    bool IsUtf8() const { return encoding_.IsUtf8(); }
    // "UTF-8", "Windows-1252".
    const std::string& Name() const { return name_; }

    QString ToText(std::string_view bytes) const;
    // A character this encoding has no bytes for is written as "?":
    // FirstUnwritable finds it first.
    // Where firstUnwritable is given, it receives the first character that
    // could not be written (nullopt when all could).
    std::string FromText(const QString& text,
                         std::optional<char32_t>* firstUnwritable = nullptr) const;
    // The first character of `text` FromText cannot write; UTF-8 writes all.
    std::optional<char32_t> FirstUnwritable(const QString& text) const;

    // What writing a memo's text gives.
    struct Written {
        std::string bytes;
        // The first character this encoding has no bytes for, written as "?".
        std::optional<char32_t> unwritable;
        // The first character whose bytes would not read back as the text
        // shows them, mostly an escape: a byte kept from the value that the
        // reader takes together with the bytes after it (`joined`), or reads
        // as another character.
        std::optional<char32_t> misread;
        bool joined = false;
    };
    // `text`, ToText(shownFrom) as the user left it, as bytes: the whole
    // characters it still begins and ends with keep the bytes of shownFrom,
    // duplicates and escapes alike; the characters between are written as
    // FromText writes them.
    Written FromEditedText(const QString& text, std::string_view shownFrom) const;

    Encoding(const Encoding&) = delete;
    Encoding& operator=(const Encoding&) = delete;

private:
    explicit Encoding(TableEncoding encoding);
    // How many bytes the unit of text at `i` of `bytes` takes, as ToText
    // reads it, and in `chars` how many UTF-16 units it is shown as.
    std::size_t UnitAt(std::string_view bytes, std::size_t i, qsizetype& chars) const;
    // Appends the bytes of `text` to `out` and, where `shows` is given, the
    // text those bytes stand for, character by character.
    void Write(QStringView text, std::string& out, QString* shows,
               std::optional<char32_t>* firstUnwritable) const;

    TableEncoding encoding_;
    TableCodec codec_;
    std::string name_;
};

// How a character is named in a log line, whatever the log's encoding can
// show: "\u20ac", "\U0001f600".
std::string CharacterName(char32_t c);

} // namespace text
