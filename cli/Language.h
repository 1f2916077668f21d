#pragma once

#include <string>

// What the exchange formats (po export, xliff export) name a table's
// language after when --language does not.
namespace resmerge {

// The language a table's name gives: "fr" of fr.txt, "pt_BR" of
// app.pt-BR.txt; else the name without its extension.
std::string LanguageOfName(const std::string& given);

} // namespace resmerge
