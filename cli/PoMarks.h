#pragma once

#include <string_view>

// What po export tells po import in a PO file beyond msgctxt, msgid and
// msgstr: extracted comments ("#."), which gettext's tools keep when they
// rewrite a PO file, and which a PO editor shows to the translator.
namespace resmerge::po {

// An empty msgstr here is an empty value, not a value still to translate.
inline constexpr std::string_view EmptyOnPurpose = "empty on purpose: the value is empty";
// The table lacks this key: take it only once it is translated.
inline constexpr std::string_view NotInTable = "new: not in the table yet";

} // namespace resmerge::po
