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

    // A key or a value, byte by byte; only a key knows comments.
    auto readField = [&](std::string& field, bool isKey) {
        while (!atEnd) {
            const int c = next();
            if (c < 0)
                break;
            if (field.empty() && IsBlank(static_cast<char>(c)))
                continue;
            if (isKey && field.empty() && c == '/') {
                int d;
                do
                    d = next();
                while (d >= 0 && d != '\n');
                continue;
            }
            if (c == '#')
                break;
            field.push_back(static_cast<char>(c));
        }
    };

    std::vector<ResourceRecord> records;
    while (!atEnd) {
        ResourceRecord r;
        readField(r.Key, true);
        readField(r.Value, false);
        records.push_back(std::move(r));
    }
    return records;
}

bool SameRecords(const std::vector<ResourceRecord>& a, const std::vector<ResourceRecord>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].Key != b[i].Key || a[i].Value != b[i].Value)
            return false;
    }
    return true;
}

} // namespace fuzz
