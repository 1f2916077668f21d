#include "vcl/Encoding.h"

#include "vcl/Text.h"

#include <iconv.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vcl {

namespace {

// In the tables: these bytes show no character of their own. U+FFFF is a
// noncharacter that no code page maps.
constexpr char16_t NoChar = 0xFFFF;

// The bytes of each character in a code page's table: 0 for none, 0x100 + b
// for the one byte b, lead << 8 | trail for a pair (a lead byte is >= 0x81).
using BytesCode = std::uint16_t;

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

struct Encoding::Tables {
    std::array<char16_t, 256> single;
    std::array<bool, 256> lead{};
    std::array<bool, 256> trail{};
    std::vector<char16_t> pair;     // by lead << 8 | trail; empty for one-byte code pages
    std::vector<BytesCode> bytesOf; // by character, U+0000 to U+FFFF
    bool asciiSame = false;         // bytes below 0x80 are ASCII and lead nothing
};

Encoding::Encoding(int number)
    : number_(number), name_(number == 0 ? "UTF-8" : "Windows-" + std::to_string(number)) {}

Encoding::~Encoding() = default;

// Built once per code page from glibc's converters, keeping only what goes
// both ways: a sequence is mapped when it converts to exactly one character
// and that character converts back to exactly that sequence. Converters are
// not always symmetric (CP932 has duplicates such as 87 90 and 81 E0 for
// U+2252, and gives back only the latter), and a whole text is not always the
// sum of its bytes (CP1258 composes 61 EC into E1): converting one sequence at
// a time, here, and showing a text sequence by sequence, below, avoids both.
const Encoding::Tables& Encoding::Map() const {
    std::call_once(built_, [this] {
        auto t = std::make_unique<Tables>();
        t->single.fill(NoChar);
        t->bytesOf.assign(0x10000, 0);
        const std::string cp = "CP" + std::to_string(number_);
        Converter toUnicode("UTF-32LE", cp), fromUnicode(cp, "UTF-32LE");
        std::string text, back;
        // The one character `bytes` convert to.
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
            return Mappable(c) && fromUnicode.Convert({unit, 4}, back) && back == bytes;
        };
        if (toUnicode.Ok() && fromUnicode.Ok()) {
            for (int b = 0; b < 256; ++b) {
                const char byte = static_cast<char>(b);
                char32_t c = 0;
                if (!decode({&byte, 1}, c) || !givesBack(c, {&byte, 1}))
                    continue;
                t->bytesOf[c] = static_cast<BytesCode>(0x100 + b);
                if (!MemoRewrites(c))
                    t->single[b] = static_cast<char16_t>(c);
            }
            if (IsDoubleByte(number_)) {
                t->pair.assign(0x10000, NoChar);
                for (int l = 0x81; l < 0x100; ++l) {
                    for (int r = 0; r < 0x100; ++r) {
                        const char bytes[2] = {static_cast<char>(l), static_cast<char>(r)};
                        char32_t c = 0;
                        if (!decode({bytes, 2}, c))
                            continue;
                        // Where the converter reads a pair, even one it does
                        // not give back, the two bytes are one unit: shown as
                        // two escapes, so the text after them stays in step.
                        t->lead[l] = t->trail[r] = true;
                        if (!givesBack(c, {bytes, 2}))
                            continue;
                        const auto code = static_cast<BytesCode>(l << 8 | r);
                        t->bytesOf[c] = code;
                        if (!MemoRewrites(c))
                            t->pair[code] = static_cast<char16_t>(c);
                    }
                }
            }
        } else {
            // No converter on this system: ASCII alone is shown as text.
            for (char16_t b = 0; b < 0x80; ++b) {
                t->bytesOf[b] = static_cast<BytesCode>(0x100 + b);
                if (!MemoRewrites(b))
                    t->single[b] = b;
            }
        }
        t->asciiSame = true;
        for (int b = 0; b < 0x80; ++b) {
            if (t->bytesOf[b] != 0x100 + b || t->lead[b] || (b != '\r' && t->single[b] != b))
                t->asciiSame = false;
        }
        tables_ = std::move(t);
    });
    return *tables_;
}

QString Encoding::ToText(std::string_view bytes) const {
    if (IsUtf8())
        return TextFromBytes(bytes);
    const Tables& t = Map();
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        if (t.asciiSame) {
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
        if (t.lead[b] && i + 1 < n && t.trail[static_cast<unsigned char>(bytes[i + 1])]) {
            const auto r = static_cast<unsigned char>(bytes[i + 1]);
            const char16_t c = t.pair[b << 8 | r];
            if (c != NoChar) {
                out.append(QChar(c));
            } else {
                out.append(EscapeOf(b));
                out.append(EscapeOf(r));
            }
            i += 2;
            continue;
        }
        if (t.single[b] != NoChar)
            out.append(QChar(t.single[b]));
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

void AppendCode(std::string& out, BytesCode code) {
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
bool AppendCharacter(const std::vector<BytesCode>& bytesOf, char32_t c, std::string& out) {
    if (c > 0xFFFF)
        return false;
    if (IsEscape(static_cast<char16_t>(c))) {
        out.push_back(static_cast<char>(c - EscapeBase));
        return true;
    }
    if (bytesOf[c] != 0) {
        AppendCode(out, bytesOf[c]);
        return true;
    }
    if (QChar::decompositionTag(c) != QChar::Canonical)
        return false;
    const QString parts =
        QString(QChar(static_cast<char16_t>(c))).normalized(QString::NormalizationForm_D);
    for (qsizetype k = parts.size() - 1; k > 0; --k) {
        const QString base = parts.left(k).normalized(QString::NormalizationForm_C);
        if (base.size() != 1 || bytesOf[base[0].unicode()] == 0)
            continue;
        std::string bytes;
        AppendCode(bytes, bytesOf[base[0].unicode()]);
        bool all = true;
        for (qsizetype j = k; j < parts.size() && all; ++j) {
            const char16_t mark = parts[j].unicode();
            all = !QChar::isSurrogate(mark) && bytesOf[mark] != 0;
            if (all)
                AppendCode(bytes, bytesOf[mark]);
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
    const Tables& t = Map();
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0, units = 1; i < text.size(); i += units) {
        const char32_t c = CharacterAt(text, i, units);
        if (AppendCharacter(t.bytesOf, c, out))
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
    static const Encoding utf8(0);
    return utf8;
}

const std::vector<int>& Encoding::CodePages() {
    static const std::vector<int> numbers = {1250, 1251, 1252, 1253, 1254, 1255, 1256,
                                             1257, 1258, 874,  932,  936,  949,  950};
    return numbers;
}

const Encoding* Encoding::CodePage(int number) {
    static const std::vector<std::unique_ptr<Encoding>> all = [] {
        std::vector<std::unique_ptr<Encoding>> encodings;
        for (int n : CodePages())
            encodings.emplace_back(new Encoding(n));
        return encodings;
    }();
    for (const auto& e : all) {
        if (e->number_ == number)
            return e.get();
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

const Encoding& Encoding::ForLocale(std::string_view locale) {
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
    return *CodePage(CodePageOf(language, territory, modifier));
}

const Encoding& Encoding::ForUserLocale() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return ForLocale(value);
    }
    return ForLocale("");
}

std::string CharacterName(char32_t c) {
    char name[16];
    std::snprintf(name, sizeof name, c <= 0xFFFF ? "\\u%04x" : "\\U%08x", static_cast<unsigned>(c));
    return name;
}

} // namespace vcl
