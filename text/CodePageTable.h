#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// The Windows code pages that legacy tables were written in, as tables of
// bytes <-> characters (UTF-16 units), built once from glibc's iconv. Plain
// C++: what shows text (the widgets' QString layer) and what only needs the
// tables share them.
namespace text {

class CodePageTable {
public:
    // In the tables: no character. U+FFFF is a noncharacter no code page maps.
    static constexpr char16_t NoChar = 0xFFFF;
    // The bytes of a character: 0 for none, 0x100 + b for the one byte b,
    // lead << 8 | trail for a pair (a lead byte is >= 0x81).
    using BytesCode = std::uint16_t;

    // The code pages there are tables for: 1250 to 1258, 874, 932, 936, 949, 950.
    static const std::vector<int>& Numbers();
    // The table of code page `number`, or nullptr when it is none of Numbers().
    static const CodePageTable* Find(int number);
    // The code page Windows gives the language of `locale` ("ru_RU.UTF-8",
    // "sr_RS@latin", "zh_TW"); 1252 for any other, "C" included.
    static int NumberForLocale(std::string_view locale);
    // NumberForLocale of the first of LC_ALL, LC_CTYPE and LANG that is set
    // and not empty, read as text: the machine need not have that locale.
    static int NumberForUserLocale();
    // The first of LC_ALL, LC_CTYPE and LANG that is set, as it is; empty
    // for none.
    static std::string_view UserLocale();

    int Number() const { return number_; }
    // "Windows-1252".
    std::string Name() const { return "Windows-" + std::to_string(number_); }

    // What byte `b` stands for alone; NoChar when nothing.
    char16_t Single(unsigned char b) const { return Map().single[b]; }
    // Whether `lead` and `trail` are read as one pair (in a double-byte code
    // page), whatever it maps to, and what the pair stands for, or NoChar.
    bool IsLead(unsigned char b) const { return Map().lead[b]; }
    bool IsTrail(unsigned char b) const { return Map().trail[b]; }
    char16_t Pair(unsigned char lead, unsigned char trail) const {
        return Map().pair[lead << 8 | trail];
    }
    // The bytes of character `c` (no surrogate), or 0: where several stand
    // for it, the ones Windows writes.
    BytesCode BytesOf(char16_t c) const { return Map().bytesOf[c]; }
    // Bytes below 0x80 are ASCII, each one itself, and lead nothing.
    bool AsciiSame() const { return Map().asciiSame; }

    CodePageTable(const CodePageTable&) = delete;
    CodePageTable& operator=(const CodePageTable&) = delete;
    ~CodePageTable();

private:
    struct Tables {
        char16_t single[256];
        bool lead[256] = {};
        bool trail[256] = {};
        std::vector<char16_t> pair;     // by lead << 8 | trail; empty for one-byte code pages
        std::vector<BytesCode> bytesOf; // by character, U+0000 to U+FFFF
        bool asciiSame = false;
    };
    explicit CodePageTable(int number);
    const Tables& Map() const;

    int number_;
    mutable std::once_flag built_;
    mutable std::unique_ptr<Tables> tables_;
};

} // namespace text
