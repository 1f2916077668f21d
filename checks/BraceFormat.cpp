#include "checks/BraceFormat.h"

#include <algorithm>

namespace checks {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool StartsName(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool InName(char c) {
    return StartsName(c) || IsDigit(c);
}

// The end of the placeholder whose "{" is at `at` (one past its "}"), or 0
// when none starts there. `field` is what it takes; empty for "{}".
std::size_t ParseOne(std::string_view s, std::size_t at, std::string& field) {
    std::size_t i = at + 1;
    if (i < s.size() && s[i] == '}') {
        field.clear();
        return i + 1;
    }
    const std::size_t from = i;
    if (i < s.size() && IsDigit(s[i])) {
        while (i < s.size() && IsDigit(s[i]))
            ++i;
    } else if (i < s.size() && StartsName(s[i])) {
        while (i < s.size() && InName(s[i]))
            ++i;
    } else {
        return 0;
    }
    // Python's attributes and indexes: {user.name}, {0[1]}.
    while (i < s.size() && (s[i] == '.' || s[i] == '[')) {
        if (s[i] == '.') {
            if (++i >= s.size() || !StartsName(s[i]))
                return 0;
            while (i < s.size() && InName(s[i]))
                ++i;
        } else {
            const std::size_t close = s.find(']', i);
            if (close == std::string_view::npos || close == i + 1 ||
                s.substr(i, close - i).find_first_of("{}") != std::string_view::npos)
                return 0;
            i = close + 1;
        }
    }
    field = std::string(s.substr(from, i - from));
    if (i + 1 < s.size() && s[i] == '!' &&
        std::string_view("rsa").find(s[i + 1]) != std::string_view::npos)
        i += 2;
    if (i < s.size() && s[i] == ',') { // .NET's alignment: {0,-8}
        ++i;
        while (i < s.size() && s[i] == ' ')
            ++i;
        if (i < s.size() && s[i] == '-')
            ++i;
        if (i >= s.size() || !IsDigit(s[i]))
            return 0;
        while (i < s.size() && IsDigit(s[i]))
            ++i;
    }
    if (i < s.size() && s[i] == ':') {
        const std::size_t close = s.find_first_of("{}", i);
        if (close == std::string_view::npos || s[close] == '{')
            return 0;
        i = close;
    }
    return i < s.size() && s[i] == '}' ? i + 1 : 0;
}

std::vector<std::string> Fields(const std::vector<Placeholder>& list) {
    std::vector<std::string> fields;
    for (const Placeholder& p : list)
        fields.push_back(p.field);
    std::sort(fields.begin(), fields.end());
    fields.erase(std::unique(fields.begin(), fields.end()), fields.end());
    return fields;
}

const Placeholder& Of(const std::vector<Placeholder>& list, const std::string& field) {
    return *std::find_if(list.begin(), list.end(),
                         [&](const Placeholder& p) { return p.field == field; });
}

} // namespace

std::vector<Placeholder> Placeholders(std::string_view value) {
    std::vector<Placeholder> out;
    int automatic = 0;
    for (std::size_t i = 0; i < value.size();) {
        const char c = value[i];
        if ((c == '{' || c == '}') && i + 1 < value.size() && value[i + 1] == c) {
            i += 2;
            continue;
        }
        std::string field;
        const std::size_t end = c == '{' ? ParseOne(value, i, field) : 0;
        if (end == 0) {
            ++i;
            continue;
        }
        if (field.empty()) // Python numbers each {} in turn
            field = "#" + std::to_string(++automatic);
        out.push_back({std::string(value.substr(i, end - i)), field});
        i = end;
    }
    return out;
}

std::vector<std::string> BraceDifferences(std::string_view source, std::string_view translation) {
    const std::vector<Placeholder> from = Placeholders(source), to = Placeholders(translation);
    if (std::equal(from.begin(), from.end(), to.begin(), to.end(),
                   [](const Placeholder& a, const Placeholder& b) { return a.field == b.field; }))
        return {};
    const std::vector<std::string> a = Fields(from), b = Fields(to);
    std::vector<std::string> differences;
    for (const std::string& f : a) {
        if (!std::binary_search(b.begin(), b.end(), f))
            differences.push_back(Of(from, f).text + " in the source is missing here");
    }
    for (const std::string& f : b) {
        if (!std::binary_search(a.begin(), a.end(), f))
            differences.push_back(Of(to, f).text + " here is not in the source");
    }
    return differences;
}

} // namespace checks
