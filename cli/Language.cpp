/*
 * Derives a language code from a file name. The stem is tried first for a language followed by a
 * two-capital region, then for a language alone, and is returned whole when neither fits.
 */
#include "cli/Language.h"

#include <cctype>
#include <filesystem>
#include <string_view>

namespace resmerge {

namespace {

// The code a name ends with: two or three small letters that start it or
// follow '.', '_' or '-'; empty for none.
std::string_view TrailingLanguage(std::string_view name) {
    // Counting goes on to four so that a longer word is told from a code: "table" stops at 4 and
    // is refused, "fr" gives 2.
    std::size_t n = 0;
    while (n < name.size() && n < 4 &&
           std::islower(static_cast<unsigned char>(name[name.size() - 1 - n])))
        ++n;
    if (n < 2 || n > 3)
        return {};
    const std::size_t at = name.size() - n;
    if (at > 0 && name[at - 1] != '.' && name[at - 1] != '_' && name[at - 1] != '-')
        return {};
    return name.substr(at);
}

} // namespace

std::string LanguageOfName(const std::string& given) {
    const std::string stem = std::filesystem::path(given).stem().string();
    const std::string_view name = stem;
    const std::size_t n = name.size();
    const auto upper = [](char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; };
    // Five characters are the shortest fit, "pt-BR". From "app.pt-BR" the last three are cut,
    // "app.pt" gives "pt", and '_' joins the parts whichever separator stood there.
    if (n >= 5 && upper(name[n - 1]) && upper(name[n - 2]) &&
        (name[n - 3] == '_' || name[n - 3] == '-')) {
        if (const std::string_view language = TrailingLanguage(name.substr(0, n - 3));
            !language.empty())
            return std::string(language) + "_" + std::string(name.substr(n - 2));
    }
    if (const std::string_view language = TrailingLanguage(name); !language.empty())
        return std::string(language);
    return stem;
}

} // namespace resmerge
