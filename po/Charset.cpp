/*
 * Turns charset names into table encodings and back into gettext's names, leaving the lookups to
 * text::TableEncoding except for a short list of sibling charsets.
 */
#include "po/Charset.h"

namespace po {

std::optional<Charset> Charset::Named(std::string_view name) {
    const std::optional<text::TableEncoding> encoding = text::TableEncoding::Named(name);
    if (!encoding)
        return std::nullopt;
    return Of(*encoding);
}

std::optional<Charset> Charset::LeadBytesOf(std::string_view name) {
    std::string upper;
    // Folds ASCII letters only, whatever the locale, so "Big5" becomes "BIG5"; names in Siblings
    // must therefore be upper case.
    for (const char c : name)
        upper += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    static constexpr struct {
        std::string_view name;
        int codePage;
    } Siblings[] = {{"SHIFT_JIS", 932},  {"SHIFT-JIS", 932}, {"SJIS", 932},    {"MS_KANJI", 932},
                    {"CSSHIFTJIS", 932}, {"BIG5", 950},      {"BIG-5", 950},   {"BIG5-HKSCS", 950},
                    {"BIG5HKSCS", 950},  {"CN-BIG5", 950},   {"GB18030", 936}, {"JOHAB", 949}};
    for (const auto& sibling : Siblings) {
        // Each number in Siblings must be one CodePage knows, as its result is dereferenced
        // untested.
        if (upper == sibling.name)
            return Of(*text::TableEncoding::CodePage(sibling.codePage));
    }
    return std::nullopt;
}

int Charset::CodePage() const {
    const text::CodePageTable* table = codec_.Encoding().Table();
    return table == nullptr ? 0 : table->Number();
}

std::string Charset::GettextName() const {
    // Tested first, since CodePage() is 0 here and would give "CP0".
    if (IsUtf8())
        return "UTF-8";
    if (CodePage() == 936)
        return "GBK";
    return "CP" + std::to_string(CodePage());
}

} // namespace po
