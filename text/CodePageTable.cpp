#include "text/CodePageTable.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace text {

namespace {

// One conversion of glibc's iconv, used only while a code page's table is
// built.
class Converter {
public:
    Converter(const std::string& to, const std::string& from)
        : cd_(::iconv_open(to.c_str(), from.c_str())) {}
    ~Converter() {
        if (Ok())
            ::iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of `in` as a text of its own, from the initial state and
    // with what the converter holds back flushed (glibc's CP1258 and CP1255
    // hold a letter back to compose it with a following accent). False when
    // any of it does not convert, or not reversibly.
    bool Convert(std::string_view in, std::string& out) {
        ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buffer[32];
        char* inPtr = const_cast<char*>(in.data());
        std::size_t inLeft = in.size();
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        if (::iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) != 0 || inLeft != 0)
            return false;
        if (::iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) != 0)
            return false;
        out.assign(buffer, static_cast<std::size_t>(outPtr - buffer));
        return true;
    }

private:
    iconv_t cd_;
};

// Characters a table may map: one UTF-16 unit that is no escape and not our
// marker.
bool Mappable(char32_t c) {
    return c < 0xD800 || (c > 0xDFFF && c < 0xFFFE);
}

bool IsDoubleByte(int codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

} // namespace

CodePageTable::CodePageTable(int number) : number_(number) {}

CodePageTable::~CodePageTable() = default;

// Built once per code page from glibc's converters, one sequence at a time:
// a whole text is not always the sum of its bytes (CP1258 composes 61 EC into
// E1), so a text is shown sequence by sequence, below. Every sequence that
// converts to exactly one character shows that character, even where the
// code page has several for it (CP932 has 87 90 and 81 E0 for U+2252, and
// the NEC-selected IBM extensions ED 40 to EE FC repeat FA 40 to FC 4B), as
// Windows shows them. A character is written as the sequence the converter
// gives for it, which is Windows' choice among duplicates (81 E0, FA 5C);
// keeping the bytes of a duplicate that was not edited is the business of
// the writer, which knows what the text was shown from.
const CodePageTable::Tables& CodePageTable::Map() const {
    std::call_once(built_, [this] {
        auto t = std::make_unique<Tables>();
        std::fill(std::begin(t->single), std::end(t->single), NoChar);
        t->bytesOf.assign(0x10000, 0);
        const std::string cp = "CP" + std::to_string(number_);
        Converter toUnicode("UTF-32LE", cp), fromUnicode(cp, "UTF-32LE");
        std::string text, back;
        // The one character `bytes` convert to, if a table may hold it.
        auto decode = [&](std::string_view bytes, char32_t& c) {
            if (!toUnicode.Convert(bytes, text) || text.size() != 4)
                return false;
            std::memcpy(&c, text.data(), 4); // UTF-32LE, and so are we
            return true;
        };
        // Whether `c` converts back to exactly `bytes`.
        auto givesBack = [&](char32_t c, std::string_view bytes) {
            char unit[4];
            std::memcpy(unit, &c, 4);
            return fromUnicode.Convert({unit, 4}, back) && back == bytes;
        };
        // `bytes` stand for `c`: the converter's own sequence for `c` is
        // written, else the first found, so that whatever is written reads
        // back as `c`.
        auto write = [&](char32_t c, std::string_view bytes, BytesCode code) {
            if (t->bytesOf[c] == 0 || givesBack(c, bytes))
                t->bytesOf[c] = code;
        };
        if (toUnicode.Ok() && fromUnicode.Ok()) {
            for (int b = 0; b < 256; ++b) {
                const char byte = static_cast<char>(b);
                char32_t c = 0;
                if (!decode({&byte, 1}, c) || !Mappable(c))
                    continue;
                t->single[b] = static_cast<char16_t>(c);
                write(c, {&byte, 1}, static_cast<BytesCode>(0x100 + b));
            }
            if (IsDoubleByte(number_)) {
                t->pair.assign(0x10000, NoChar);
                for (int l = 0x81; l < 0x100; ++l) {
                    for (int r = 0; r < 0x100; ++r) {
                        const char bytes[2] = {static_cast<char>(l), static_cast<char>(r)};
                        char32_t c = 0;
                        if (!decode({bytes, 2}, c))
                            continue;
                        // Where the converter reads a pair, even one no
                        // table holds, the two bytes are one unit: shown as
                        // two escapes, so the text after them stays in step.
                        t->lead[l] = t->trail[r] = true;
                        if (!Mappable(c))
                            continue;
                        const auto code = static_cast<BytesCode>(l << 8 | r);
                        t->pair[code] = static_cast<char16_t>(c);
                        write(c, {bytes, 2}, code);
                    }
                }
            }
        } else {
            // No converter on this system: ASCII alone is shown as text.
            for (char16_t b = 0; b < 0x80; ++b) {
                t->bytesOf[b] = static_cast<BytesCode>(0x100 + b);
                t->single[b] = b;
            }
        }
        t->asciiSame = true;
        for (int b = 0; b < 0x80; ++b) {
            if (t->bytesOf[b] != 0x100 + b || t->lead[b] || t->single[b] != b)
                t->asciiSame = false;
        }
        tables_ = std::move(t);
    });
    return *tables_;
}

const std::vector<int>& CodePageTable::Numbers() {
    static const std::vector<int> numbers = {1250, 1251, 1252, 1253, 1254, 1255, 1256,
                                             1257, 1258, 874,  932,  936,  949,  950};
    return numbers;
}

const CodePageTable* CodePageTable::Find(int number) {
    static const std::vector<std::unique_ptr<CodePageTable>> all = [] {
        std::vector<std::unique_ptr<CodePageTable>> tables;
        for (int n : Numbers())
            tables.emplace_back(new CodePageTable(n));
        return tables;
    }();
    for (const auto& t : all) {
        if (t->number_ == number)
            return t.get();
    }
    return nullptr;
}

namespace {

// The code page Windows gives a language, by its ISO 639 code and, where a
// language has two, its territory or script.
int CodePageOf(const std::string& language, const std::string& territory,
               const std::string& modifier) {
    struct Language {
        const char* code;
        int codePage;
    };
    static const Language languages[] = {
        {"pl", 1250}, {"cs", 1250}, {"sk", 1250}, {"hu", 1250}, {"sl", 1250}, {"hr", 1250},
        {"bs", 1250}, {"ro", 1250}, {"sq", 1250}, {"ru", 1251}, {"uk", 1251}, {"be", 1251},
        {"bg", 1251}, {"mk", 1251}, {"sr", 1251}, {"kk", 1251}, {"ky", 1251}, {"tt", 1251},
        {"mn", 1251}, {"el", 1253}, {"tr", 1254}, {"az", 1254}, {"uz", 1254}, {"he", 1255},
        {"iw", 1255}, {"ar", 1256}, {"fa", 1256}, {"ur", 1256}, {"et", 1257}, {"lv", 1257},
        {"lt", 1257}, {"vi", 1258}, {"th", 874},  {"ja", 932},  {"ko", 949},
    };
    if (language == "sr" && modifier == "latin")
        return 1250;
    if (language == "zh")
        return territory == "TW" || territory == "HK" || territory == "MO" ? 950 : 936;
    for (const Language& l : languages) {
        if (language == l.code)
            return l.codePage;
    }
    return 1252;
}

} // namespace

int CodePageTable::NumberForLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    std::string language, territory, modifier;
    std::string* part = &language;
    for (char c : locale) {
        if (c == '_' && part == &language)
            part = &territory;
        else if (c == '.')
            part = nullptr;
        else if (c == '@')
            part = &modifier;
        else if (part != nullptr)
            part->push_back(part == &territory
                                ? c
                                : static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return CodePageOf(language, territory, modifier);
}

std::string_view CodePageTable::UserLocale() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return {};
}

int CodePageTable::NumberForUserLocale() {
    return NumberForLocale(UserLocale());
}

} // namespace text
