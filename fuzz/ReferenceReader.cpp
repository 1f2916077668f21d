#include "fuzz/ReferenceReader.h"

namespace fuzz {

namespace {

bool IsBlank(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

} // namespace

Reference ReadReference(std::string_view fileBytes) {
    Reference ref;
    // The file as text mode gives it (CRs dropped, cut at the first Ctrl-Z),
    // with the line of every byte kept, and which bytes followed a CR that
    // ends no line.
    std::string input;
    std::vector<std::size_t> lineOf;
    std::vector<std::size_t> loneCrBefore; // 0, or the line of a lone CR just before
    std::size_t line = 1;
    std::size_t pendingCr = 0;
    std::size_t i = 0;
    for (; i < fileBytes.size(); ++i) {
        const char c = fileBytes[i];
        if (c == '\x1A') {
            ref.ctrlZLine = line;
            ref.bytesAfterCtrlZ = i + 1 < fileBytes.size();
            break;
        }
        if (c == '\r') {
            pendingCr = line;
            // Only the CR that LF follows ends a line.
            if (i + 1 < fileBytes.size() && fileBytes[i + 1] == '\n')
                pendingCr = 0;
            if (pendingCr != 0)
                ref.loneCrs.push_back({input.size(), pendingCr});
            continue;
        }
        input.push_back(c);
        lineOf.push_back(line);
        if (c == '\n')
            ++line;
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
    auto lineAt = [&](std::size_t at) { return at < lineOf.size() ? lineOf[at] : line; };

    // A key or a value, byte by byte; only a key knows comments. Gives where
    // the field's first byte stood in `input`, where the field ended, and
    // whether a "#" ended it (else the end of the input did).
    struct Span {
        std::size_t first = 0, end = 0;
        bool byHash = false;
    };
    auto readField = [&](std::string& field, bool isKey, Span& span) {
        span = {};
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
            if (c == '#') {
                span.byHash = true;
                break;
            }
            if (field.empty())
                span.first = pos - 1;
            field.push_back(static_cast<char>(c));
        }
        span.end = pos;
    };

    // A lone CR belongs to a field when it stands after the field's first
    // byte and before the "#" that ends it (or anywhere after, when the end
    // of the input ends it). The CRs come in order, as the fields do.
    std::size_t nextCr = 0;
    auto firstLoneCrIn = [&](const Span& span) -> std::size_t {
        while (nextCr < ref.loneCrs.size() && ref.loneCrs[nextCr].before <= span.first)
            ++nextCr;
        if (nextCr == ref.loneCrs.size())
            return 0;
        const std::size_t before = ref.loneCrs[nextCr].before;
        const bool inside = span.byHash ? before < span.end : before <= span.end;
        return inside ? ref.loneCrs[nextCr].line : 0;
    };

    while (!atEnd) {
        ResourceRecord r;
        Span key, value;
        readField(r.Key, true, key);
        r.KeyLine = r.Key.empty() ? lineAt(key.end) : lineAt(key.first);
        readField(r.Value, false, value);
        if (!r.Key.empty() && (r.LoneCrLine = firstLoneCrIn(key)) != 0)
            r.LoneCrInKey = true;
        if (!r.Value.empty() && r.LoneCrLine == 0)
            r.LoneCrLine = firstLoneCrIn(value);
        ref.records.push_back(std::move(r));
    }
    return ref;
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

bool SamePlaces(const std::vector<ResourceRecord>& a, const std::vector<ResourceRecord>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].KeyLine != b[i].KeyLine || a[i].LoneCrLine != b[i].LoneCrLine ||
            a[i].LoneCrInKey != b[i].LoneCrInKey)
            return false;
    }
    return true;
}

} // namespace fuzz
