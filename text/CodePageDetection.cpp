/*
 * Settles the code page of a table's bytes from two sources, the user's locale and uchardet.
 * ChooseCodePage asks the locale first and runs the detector only where the locale names no legacy
 * codeset. DetectCodePage fills a CodePageFound even when it is unsure, since Why() later works
 * out the reason from those fields. The two apply the same tests in the same order, so a test
 * added to one belongs in the other too.
 */
#include "text/CodePageDetection.h"

#include "text/TableCodec.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <uchardet/uchardet.h>

namespace text {

namespace {

// Fewer bytes beyond ASCII than this and uchardet guesses: "café" alone
// reads as ISO-8859-2.
constexpr long MinimumEvidence = 8;

std::string Upper(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// Our code page for what uchardet names, where the bytes mean the same
// characters in both (ISO-8859-1's letters are Windows-1252's); 0 for none.
int CodePageOf(std::string_view detected) {
    // Names must be in upper case: the comparison is exact, and DetectCodePage upper-cases what
    // uchardet returns.
    static constexpr struct {
        std::string_view name;
        int codePage;
    } Names[] = {
        {"WINDOWS-1252", 1252}, {"ISO-8859-1", 1252},   {"ISO-8859-15", 1252},
        {"WINDOWS-1250", 1250}, {"ISO-8859-2", 1250},   {"WINDOWS-1251", 1251},
        {"WINDOWS-1253", 1253}, {"ISO-8859-7", 1253},   {"WINDOWS-1254", 1254},
        {"ISO-8859-9", 1254},   {"WINDOWS-1255", 1255}, {"ISO-8859-8", 1255},
        {"WINDOWS-1256", 1256}, {"WINDOWS-1257", 1257}, {"ISO-8859-13", 1257},
        {"WINDOWS-1258", 1258}, {"TIS-620", 874},       {"WINDOWS-874", 874},
        {"SHIFT_JIS", 932},     {"GB18030", 936},       {"EUC-KR", 949},
        {"UHC", 949},           {"BIG5", 950},
    };
    for (const auto& n : Names) {
        if (n.name == detected)
            return n.codePage;
    }
    return 0;
}

} // namespace

LocaleSays WhatTheLocaleSays() {
    const std::string locale = Upper(CodePageTable::UserLocale());
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C."))
        return LocaleSays::Nothing;
    const std::size_t dot = locale.find('.');
    if (dot == std::string::npos)
        return LocaleSays::CodePage; // the language's own legacy codeset
    // DE_DE.ISO-8859-15@EURO has its dot at 5 and its @ at 17, so 17 - 5 - 1 = 11 characters are
    // taken: ISO-8859-15. With no @, npos leaves a huge count, which substr cuts at the end of the
    // string.
    const std::string codeset = locale.substr(dot + 1, locale.find('@') - dot - 1);
    return codeset == "UTF-8" || codeset == "UTF8" ? LocaleSays::Language : LocaleSays::CodePage;
}

std::string CodePageFound::Why() const {
    const std::string evidence =
        std::to_string(beyondAscii) + (beyondAscii == 1 ? " byte" : " bytes") + " beyond ASCII";
    if (encoding)
        return encoding->Name() + ", as uchardet detects it from " + evidence +
               ", each a character of it";
    if (detected.empty())
        return "uchardet cannot tell its code page from " + evidence;
    const int codePage = CodePageOf(detected);
    if (codePage == 0)
        return "uchardet takes it for " + detected + ", which is no code page a table is in";
    const std::string name = TableEncoding::CodePage(codePage)->Name();
    if (beyondAscii < MinimumEvidence)
        return "uchardet takes it for " + name + ", but from only " + evidence;
    // Reached only with a known code page and enough evidence, which leaves the FirstInvalid test
    // as the one that failed.
    return "uchardet takes it for " + name + ", but some of its bytes are no character of it";
}

CodePageFound DetectCodePage(std::string_view bytes) {
    CodePageFound found;
    // Counts bytes, not characters: in a double-byte code page four characters can already make 8.
    found.beyondAscii = static_cast<long>(
        std::count_if(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; }));
    const std::unique_ptr<uchardet, void (*)(uchardet_t)> detector(uchardet_new(), uchardet_delete);
    if (!detector)
        return found;
    uchardet_handle_data(detector.get(), bytes.data(), bytes.size());
    // Ends the input, which lets uchardet settle on an answer; the charset is asked for only after
    // this.
    uchardet_data_end(detector.get());
    const char* name = uchardet_get_charset(detector.get());
    // Upper copies the name, which belongs to the detector and goes with it on return.
    found.detected = name == nullptr ? "" : Upper(name);
    const int codePage = CodePageOf(found.detected);
    if (codePage == 0 || found.beyondAscii < MinimumEvidence)
        return found;
    const std::optional<TableEncoding> encoding = TableEncoding::CodePage(codePage);
    // A single byte that is no character of the code page is enough to leave the encoding unset.
    if (encoding && TableCodec(*encoding).FirstInvalid(bytes) == std::string_view::npos)
        found.encoding = encoding;
    return found;
}

CodePageChoice ChooseCodePage(std::string_view bytes) {
    const LocaleSays locale = WhatTheLocaleSays();
    if (locale == LocaleSays::CodePage)
        return {TableEncoding::OfUserLocale(), {}};
    const CodePageFound found = DetectCodePage(bytes);
    if (found.encoding)
        return {found.encoding, found.Why()};
    if (locale == LocaleSays::Language) {
        // An unsure finding still reaches the user here: its reason is put before the name of the
        // code page used instead.
        const TableEncoding language = TableEncoding::OfUserLocale();
        return {language, found.Why() + "; taken as " + language.Name() +
                              ", the code page of the locale's language"};
    }
    return {std::nullopt, found.Why()};
}

} // namespace text
