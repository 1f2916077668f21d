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

// One placeholder at a time over a value; `Message` is the grammar's top.
class Reader {
public:
    explicit Reader(std::string_view s) : s_(s) {}

    // Reads `s_[from, to)` as text holding placeholders; `to` is the end of
    // the value or the closing brace of an ICU branch.
    void Message(std::size_t from, std::size_t to, int depth, BraceFormat& out) {
        for (std::size_t i = from; i < to;) {
            const char c = s_[i];
            if ((c == '{' || c == '}') && i + 1 < to && s_[i + 1] == c) {
                ++out.doubled;
                i += 2;
            } else if (c == '}') {
                ++out.loneClose;
                ++i;
            } else if (c != '{') {
                ++i;
            } else if (const std::size_t end = Placeholder(i, to, depth, false, out); end != 0) {
                i = end;
            } else {
                ++out.loneOpen;
                ++i;
            }
        }
    }

private:
    // ICU's branches nest without bound in principle; real messages go two
    // or three deep, and a hostile value must not exhaust the stack.
    static constexpr int MaxDepth = 8;

    std::size_t Skip(std::size_t i, std::size_t to) const {
        while (i < to && s_[i] == ' ')
            ++i;
        return i;
    }

    // The end of the placeholder whose "{" is at `at` (one past its "}"),
    // or 0 when none starts there; what it holds is appended to `out` only
    // when it parses whole. `inFormat`: it stands in another's format,
    // where Python allows no deeper placeholder.
    std::size_t Placeholder(std::size_t at, std::size_t to, int depth, bool inFormat,
                            BraceFormat& out) {
        const int automatic = automatic_;
        BraceFormat found;
        const std::size_t end = Parse(at, to, depth, inFormat, found);
        if (end == 0) {
            automatic_ = automatic;
            return 0;
        }
        out.placeholders.insert(out.placeholders.end(), found.placeholders.begin(),
                                found.placeholders.end());
        out.doubled += found.doubled;
        out.loneOpen += found.loneOpen;
        out.loneClose += found.loneClose;
        return end;
    }

    std::size_t Parse(std::size_t at, std::size_t to, int depth, bool inFormat, BraceFormat& out) {
        std::size_t i = at + 1;
        if (i < to && IsDigit(s_[i])) {
            while (i < to && IsDigit(s_[i]))
                ++i;
        } else if (i < to && StartsName(s_[i])) {
            while (i < to && InName(s_[i]))
                ++i;
        } else if (i >= to || (s_[i] != '}' && s_[i] != '!' && s_[i] != ':')) {
            return 0;
        }
        // Python's attributes and indexes: {user.name}, {0[1]}.
        while (i > at + 1 && i < to && (s_[i] == '.' || s_[i] == '[')) {
            if (s_[i] == '.') {
                if (++i >= to || !StartsName(s_[i]))
                    return 0;
                while (i < to && InName(s_[i]))
                    ++i;
            } else {
                const std::size_t close = s_.substr(0, to).find_first_of("]{}", i + 1);
                if (close == std::string_view::npos || close == i + 1 || s_[close] != ']')
                    return 0;
                i = close + 1;
            }
        }
        // The placeholder goes before those nested in it, numbered first
        // when automatic, as Python numbers them.
        const std::size_t self = out.placeholders.size();
        out.placeholders.push_back({{}, std::string(s_.substr(at + 1, i - at - 1))});
        if (out.placeholders[self].field.empty())
            out.placeholders[self].field = "#" + std::to_string(++automatic_);
        if (i + 1 < to && s_[i] == '!' &&
            std::string_view("rsa").find(s_[i + 1]) != std::string_view::npos)
            i += 2;
        if (i < to && s_[i] == ',') {
            if (i == at + 1)
                return 0;
            i = Skip(i + 1, to);
            if (i < to && StartsName(s_[i])) {
                i = IcuArgument(i, to, depth, out);
            } else { // .NET's alignment: {0,-8}
                if (i < to && s_[i] == '-')
                    ++i;
                if (i >= to || !IsDigit(s_[i]))
                    return 0;
                while (i < to && IsDigit(s_[i]))
                    ++i;
            }
        }
        if (i != 0 && i < to && s_[i] == ':') {
            // The format is text up to the closing brace; Python lets it
            // hold placeholders one level deep: {0:>{1}}, {:{w}.{p}f}.
            for (++i; i != 0 && i < to && s_[i] != '}';) {
                if (s_[i] != '{')
                    ++i;
                else if (inFormat)
                    return 0;
                else
                    i = Placeholder(i, to, depth, true, out);
            }
        }
        if (i == 0 || i >= to || s_[i] != '}')
            return 0;
        out.placeholders[self].text = std::string(s_.substr(at, i + 1 - at));
        return i + 1;
    }

    // ICU's ", type" and ", style" after the argument's name, up to its
    // closing brace (not consumed); 0 when they do not parse.
    std::size_t IcuArgument(std::size_t i, std::size_t to, int depth, BraceFormat& out) {
        const std::size_t typeFrom = i;
        while (i < to && InName(s_[i]))
            ++i;
        const std::string_view type = s_.substr(typeFrom, i - typeFrom);
        i = Skip(i, to);
        if (i < to && s_[i] == '}')
            return i;
        if (i >= to || s_[i] != ',')
            return 0;
        i = Skip(i + 1, to);
        if (type != "plural" && type != "select" && type != "selectordinal") {
            // A style ("integer", "short", a pattern) is text.
            while (i < to && s_[i] != '}' && s_[i] != '{')
                ++i;
            return i < to && s_[i] == '}' ? i : 0;
        }
        // Branches: [offset:N] then selector {message} ...; each message
        // may hold placeholders of its own.
        if (depth >= MaxDepth)
            return 0;
        bool any = false;
        while (true) {
            i = Skip(i, to);
            if (i < to && s_[i] == '}')
                return any ? i : 0;
            const std::size_t selector = i;
            while (i < to && s_[i] != ' ' && s_[i] != '{' && s_[i] != '}')
                ++i;
            if (i == selector)
                return 0;
            if (s_.substr(selector, i - selector).starts_with("offset:"))
                continue;
            i = Skip(i, to);
            const std::size_t close = i < to && s_[i] == '{' ? BranchEnd(i, to) : 0;
            if (close == 0)
                return 0;
            Message(i + 1, close, depth + 1, out);
            i = close + 1;
            any = true;
        }
    }

    // The brace closing the branch that opens at `open`, braces counted.
    // Matched once for the whole value, so that a value of many branches
    // that never close costs a pass, not a pass per brace.
    std::size_t BranchEnd(std::size_t open, std::size_t to) {
        if (closing_.empty()) {
            closing_.assign(s_.size(), 0);
            std::vector<std::size_t> opened;
            for (std::size_t i = 0; i < s_.size(); ++i) {
                if (s_[i] == '{') {
                    opened.push_back(i);
                } else if (s_[i] == '}' && !opened.empty()) {
                    closing_[opened.back()] = i;
                    opened.pop_back();
                }
            }
        }
        return closing_[open] < to ? closing_[open] : 0;
    }

    std::string_view s_;
    int automatic_ = 0;
    std::vector<std::size_t> closing_;
};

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

BraceFormat ReadBraces(std::string_view value) {
    BraceFormat out;
    Reader(value).Message(0, value.size(), 0, out);
    return out;
}

std::vector<std::string> BraceDifferences(std::string_view source, std::string_view translation) {
    const BraceFormat from = ReadBraces(source), to = ReadBraces(translation);
    std::vector<std::string> differences;
    if (!std::equal(from.placeholders.begin(), from.placeholders.end(), to.placeholders.begin(),
                    to.placeholders.end(), [](const Placeholder& a, const Placeholder& b) {
                        return a.field == b.field;
                    })) {
        const std::vector<std::string> a = Fields(from.placeholders), b = Fields(to.placeholders);
        for (const std::string& f : a) {
            if (!std::binary_search(b.begin(), b.end(), f))
                differences.push_back(Of(from.placeholders, f).text +
                                      " in the source is missing here");
        }
        for (const std::string& f : b) {
            if (!std::binary_search(a.begin(), a.end(), f))
                differences.push_back(Of(to.placeholders, f).text + " here is not in the source");
        }
    }
    // Text with braces that is no format (JSON, a key name) may hold lone
    // ones; in a format they make the call fail.
    const bool format = !from.placeholders.empty() || from.doubled > 0;
    if (format && to.loneOpen > from.loneOpen)
        differences.push_back("a lone { here opens no placeholder ({{ writes a brace)");
    if (format && to.loneClose > from.loneClose)
        differences.push_back("a lone } here closes no placeholder (}} writes a brace)");
    return differences;
}

} // namespace checks
