#pragma once

#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How a table's bytes become widget text: UTF-8, or a Windows code page for
// a table made on a system whose text was one. Either way the conversion is
// lossless, as in Text.h: a byte or pair the code page does not map (or does
// not map both ways) stays one escape character per byte, as invalid UTF-8
// does, and so do the characters a memo would rewrite. So
// FromText(ToText(b)) == b for every byte string b, in every encoding.
namespace vcl {

class Encoding {
public:
    static const Encoding& Utf8();
    // The Windows code page `number` (1252, 1251, 932, ...) when it is one of
    // the table code pages of CodePages(), else nullptr.
    static const Encoding* CodePage(int number);
    static const std::vector<int>& CodePages();
    // The code page Windows gives the language of `locale` ("ru_RU.UTF-8",
    // "sr_RS@latin", "zh_TW"); Windows-1252 for any other, "C" included.
    static const Encoding& ForLocale(std::string_view locale);
    // ForLocale of the first of LC_ALL, LC_CTYPE and LANG that is set and not
    // empty, read as text: the machine need not have that locale.
    static const Encoding& ForUserLocale();

    bool IsUtf8() const { return number_ == 0; }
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

    Encoding(const Encoding&) = delete;
    Encoding& operator=(const Encoding&) = delete;
    ~Encoding();

private:
    struct Tables;
    explicit Encoding(int number);
    const Tables& Map() const;

    int number_;
    std::string name_;
    mutable std::once_flag built_;
    mutable std::unique_ptr<Tables> tables_;
};

// How a character is named in a log line, whatever the log's encoding can
// show: "\u20ac", "\U0001f600".
std::string CharacterName(char32_t c);

} // namespace vcl
