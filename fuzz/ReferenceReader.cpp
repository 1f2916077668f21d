#include "fuzz/ReferenceReader.h"

namespace fuzz {

namespace {

bool IsBlank(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

} // namespace

std::vector<ResourceRecord> ReadReference(std::string_view fileBytes) {
    std::string input;
    for (char c : fileBytes) {
        if (c == '\x1A')
            break;
        if (c != '\r')
            input.push_back(c);
    }
    std::size_t pos = 0;
    bool atEnd = false;
    auto next = [&]() -> int {
        if (pos == input.size()) {
            atEnd = true;
            return -1;
        }
        return static_cast<unsigned char>(input[pos++]);
    };

    std::vector<ResourceRecord> records;
    while (!atEnd) {
        ResourceRecord r;
        while (!atEnd) {
            const int c = next();
            if (c < 0)
                break;
            if (r.Key.empty() && IsBlank(static_cast<char>(c)))
                continue;
            if (r.Key.empty() && c == '/') {
                int d;
                do
                    d = next();
                while (d >= 0 && d != '\n');
                continue;
            }
            if (c == '#')
                break;
            r.Key.push_back(static_cast<char>(c));
        }
        while (!atEnd) {
            const int c = next();
            if (c < 0)
                break;
            if (r.Value.empty() && IsBlank(static_cast<char>(c)))
                continue;
            if (c == '#')
                break;
            r.Value.push_back(static_cast<char>(c));
        }
        records.push_back(std::move(r));
    }
    return records;
}

} // namespace fuzz
