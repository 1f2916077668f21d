#pragma once

#include "catalog/Catalog.h"

#include <string_view>

// What an XLIFF file of ours holds beyond the translation catalogue: the
// notes xliff import reads back, and the versions it writes. The messages
// themselves are catalog::Message, as in a PO file.
namespace xliff {

using catalog::Message;
using catalog::NotInTable;
using catalog::State;

// The note on a message whose key the source no longer has.
inline constexpr std::string_view ObsoleteNote = "obsolete: the source no longer has this key";

// The file-level note that names the table's encoding: this, then its name
// ("Windows-1251"), so that import gives back the bytes export was given.
inline constexpr std::string_view EncodingNote = "table encoding: ";

// The namespace of what XLIFF has no place for: in 2.0, the key of a unit
// that holds a character XML cannot carry, as the hex of its UTF-8 bytes in
// the unit's attribute "key" of this namespace.
inline constexpr std::string_view ResmergeNs = "urn:x-resmerge:xliff";

enum class Version { V1_2, V2_0 };

} // namespace xliff
