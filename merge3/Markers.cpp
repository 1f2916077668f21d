#include "merge3/Markers.h"

namespace merge3 {

namespace {

bool IsMarker(std::string_view line) {
    if (line.empty() || (line[0] != '<' && line[0] != '>'))
        return false;
    std::size_t n = 0;
    while (n < line.size() && line[n] == line[0])
        ++n;
    return n >= static_cast<std::size_t>(DefaultMarkerSize) &&
           (n == line.size() || line[n] == ' ' || line[n] == '\r');
}

} // namespace

std::size_t FirstMarkerLine(std::string_view bytes) {
    std::size_t line = 1;
    for (std::size_t start = 0; start < bytes.size(); ++line) {
        const std::size_t lf = bytes.find('\n', start);
        const std::size_t end = lf == std::string_view::npos ? bytes.size() : lf;
        if (IsMarker(bytes.substr(start, end - start)))
            return line;
        start = end + 1;
    }
    return 0;
}

} // namespace merge3
