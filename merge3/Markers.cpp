/*
 * Finds the first line that opens or closes a conflict: FirstMarkerLine cuts the bytes at each LF,
 * and IsMarker measures the run of equal characters the line starts with.
 */
#include "merge3/Markers.h"

#include <algorithm>

namespace merge3 {

namespace {

bool IsMarker(std::string_view line, std::size_t size) {
    if (line.empty() || (line[0] != '<' && line[0] != '>'))
        return false;
    std::size_t n = 0;
    while (n < line.size() && line[n] == line[0])
        ++n;
    return n >= size && (n == line.size() || line[n] == ' ' || line[n] == '\r');
}

} // namespace

std::size_t FirstMarkerLine(std::string_view bytes, int size) {
    // A byte-order mark is the file's: an editor shows the line after it.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    std::size_t line = 1;
    for (std::size_t start = 0; start < bytes.size(); ++line) {
        const std::size_t lf = bytes.find('\n', start);
        const std::size_t end = lf == std::string_view::npos ? bytes.size() : lf;
        // The floor of 1 matters for a negative size, which the cast would turn into a huge number
        // no run reaches.
        if (IsMarker(bytes.substr(start, end - start), static_cast<std::size_t>(std::max(size, 1))))
            return line;
        start = end + 1;
    }
    return 0;
}

} // namespace merge3
