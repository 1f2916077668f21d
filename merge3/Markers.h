#pragma once

#include <cstddef>
#include <string_view>

// Conflict markers as git writes them. A table that holds one was committed
// with a merge left unresolved: its records around the markers read as
// garbage keys, so it cannot be merged key by key.
namespace merge3 {

// Git's default marker size, and the least that counts as a marker.
inline constexpr int DefaultMarkerSize = 7;

// The line (from 1) of the first line that opens or closes a conflict:
// `size` or more "<" or ">" at its start (git's conflict-marker-size, 7
// unless a repository sets another), then a space or the line's end. Only
// those two: a line of "=" is a plausible underline in a long value, and
// every conflict git leaves has both of the others. 0 for none.
std::size_t FirstMarkerLine(std::string_view bytes, int size = DefaultMarkerSize);

} // namespace merge3
