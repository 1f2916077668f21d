#include "checks/PrintfFormat.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <set>

namespace checks {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The ends of the URLs in `value`, as [begin, end) pairs.
std::vector<std::pair<std::size_t, std::size_t>> Urls(std::string_view value) {
    std::vector<std::pair<std::size_t, std::size_t>> urls;
    std::size_t at = 0;
    while ((at = value.find("://", at)) != std::string_view::npos) {
        std::size_t begin = at, end = at;
        while (begin > 0 && !IsBlank(value[begin - 1]))
            --begin;
        while (end < value.size() && !IsBlank(value[end]))
            ++end;
        urls.emplace_back(begin, end);
        at = end;
    }
    return urls;
}

// Digits at `i`, taken; empty for none.
std::string_view Digits(std::string_view s, std::size_t& i) {
    const std::size_t from = i;
    while (i < s.size() && IsDigit(s[i]))
        ++i;
    return s.substr(from, i - from);
}

// Digits of any length as a number, MaxArguments + 1 for any beyond it:
// "%99999999999999999999$s" is a finding, not an overflow.
unsigned long Number(std::string_view digits) {
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
    if (digits.size() > 5)
        return MaxArguments + 1;
    unsigned long n = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), n);
    return std::min(n, MaxArguments + 1);
}

bool AllZeros(std::string_view digits) {
    return digits.find_first_not_of('0') == std::string_view::npos;
}

// A number argument from its written form: "%2$" is argument 1, "%1:" is 1.
std::string FromOne(std::string_view digits) {
    const unsigned long n = Number(digits);
    return n == 0 ? "0" : std::to_string(n - 1);
}

// A width or precision of "*", "*3$" at `i`: adds its int argument.
bool Star(std::string_view s, std::size_t& i, std::vector<Conversion>& out) {
    if (i >= s.size() || s[i] != '*')
        return false;
    std::size_t j = i + 1;
    Conversion star{"*", "*", ""};
    if (const std::string_view d = Digits(s, j); !d.empty() && j < s.size() && s[j] == '$') {
        star.argument = FromOne(d);
        star.beyond = Number(d) > MaxArguments;
        star.text = "*" + std::string(d) + "$";
        ++j;
    }
    out.push_back(std::move(star));
    i = j;
    return true;
}

// The conversion that starts with the "%" at `at`; false when there is none.
// `end` is where it ends.
bool ParseOne(std::string_view s, std::size_t at, std::size_t& end, std::vector<Conversion>& out) {
    std::size_t i = at + 1;
    if (i >= s.size() || IsBlank(s[i]))
        return false;
    std::string argument;
    bool beyond = false;
    std::vector<Conversion> stars;
    if (s[i] == '(') { // Python's %(name)s
        const std::size_t close = s.find(')', i);
        if (close == std::string_view::npos || close == i + 1)
            return false;
        argument = std::string(s.substr(i + 1, close - i - 1));
        for (const char c : argument) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
                return false;
        }
        i = close + 1;
    } else {
        std::size_t j = i;
        const std::string_view n = Digits(s, j);
        if (!n.empty() && j < s.size() && s[j] == '$' && !AllZeros(n)) { // %1$s
            argument = FromOne(n);
            beyond = Number(n) > MaxArguments;
            i = j + 1;
        } else if (!n.empty() && j < s.size() && s[j] == ':') { // Delphi's %0:s
            argument = std::to_string(Number(n));
            beyond = Number(n) >= MaxArguments;
            i = j + 1;
        }
    }
    bool padOnly = false; // "-" or "0" without a width
    while (i < s.size() && std::string_view("-+ #0'I").find(s[i]) != std::string_view::npos) {
        padOnly = padOnly || s[i] == '-' || s[i] == '0';
        ++i;
    }
    const bool width = !Digits(s, i).empty() || Star(s, i, stars);
    if (padOnly && !width)
        return false;
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (!Star(s, i, stars))
            Digits(s, i);
    }
    std::string length;
    static constexpr std::string_view Lengths[] = {"hh", "ll", "h", "l", "L",
                                                   "q",  "j",  "z", "Z", "t"};
    for (const std::string_view l : Lengths) {
        if (i < s.size() && s[i] == l[0] && s.substr(i).starts_with(l)) {
            length = std::string(l);
            i += l.size();
            break;
        }
    }
    if (i >= s.size())
        return false;
    const char c = s[i];
    if (std::string_view("diouxXeEfFgGaAcsCSpn").find(c) == std::string_view::npos)
        return false;
    end = i + 1;
    for (Conversion& star : stars)
        out.push_back(std::move(star));
    out.push_back(
        {std::string(s.substr(at, end - at)), length + (c == 'i' ? 'd' : c), argument, beyond});
    return true;
}

// What each argument must be: the argument (numbered from 0, or named) to
// the conversions that take it.
std::map<std::string, std::vector<const Conversion*>>
ByArgument(const std::vector<Conversion>& list) {
    std::map<std::string, std::vector<const Conversion*>> by;
    long next = 0;
    for (const Conversion& c : list) {
        std::string argument = c.argument;
        if (argument.empty()) {
            argument = std::to_string(next++);
        } else if (IsDigit(argument[0])) {
            // After an explicit index the next plain one takes the one
            // after it, as Delphi's Format does.
            next = static_cast<long>(Number(argument)) + 1;
        }
        by[argument].push_back(&c);
    }
    return by;
}

bool NamesArguments(const std::vector<Conversion>& list) {
    for (const Conversion& c : list) {
        if (!c.argument.empty())
            return true;
    }
    return false;
}

std::set<std::string> Types(const std::vector<const Conversion*>& list) {
    std::set<std::string> types;
    for (const Conversion* c : list)
        types.insert(c->type);
    return types;
}

// The first of `uses` of a type not in `types`, or the first.
const Conversion* Unlike(const std::vector<const Conversion*>& uses,
                         const std::set<std::string>& types) {
    for (const Conversion* c : uses) {
        if (!types.contains(c->type))
            return c;
    }
    return uses.front();
}

} // namespace

std::vector<Conversion> Conversions(std::string_view value, std::vector<std::size_t>* strays) {
    std::vector<Conversion> out;
    const auto urls = Urls(value);
    std::size_t url = 0;
    for (std::size_t i = value.find('%'); i != std::string_view::npos; i = value.find('%', i)) {
        while (url < urls.size() && urls[url].second <= i)
            ++url;
        if (url < urls.size() && urls[url].first <= i && i + 2 < value.size() &&
            std::isxdigit(static_cast<unsigned char>(value[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(value[i + 2]))) {
            i += 3;
            continue;
        }
        if (i + 1 < value.size() && value[i + 1] == '%') {
            i += 2;
            continue;
        }
        std::size_t end = i + 1;
        if (!ParseOne(value, i, end, out)) {
            end = i + 1;
            if (strays != nullptr)
                strays->push_back(i);
        }
        i = end;
    }
    return out;
}

std::vector<std::string> PrintfDifferences(std::string_view source, std::string_view translation) {
    std::vector<std::size_t> sourceStrays, strays;
    const std::vector<Conversion> from = Conversions(source, &sourceStrays);
    if (from.empty())
        return {};
    const std::vector<Conversion> to = Conversions(translation, &strays);
    std::vector<std::string> differences;
    // A position no call reaches says all there is to say of the pair.
    for (const auto& [list, where] : {std::pair{&from, " in the source"}, std::pair{&to, " here"}})
        for (const Conversion& c : *list)
            if (c.beyond)
                differences.push_back(c.text + where + " names an argument beyond the " +
                                      std::to_string(MaxArguments) + " a call can pass");
    if (!differences.empty())
        return differences;
    // In a format a lone "%" is a conversion to printf whatever follows it:
    // "%d %" for "%d%%" reads a double that was never passed.
    if (strays.size() > sourceStrays.size()) {
        const std::size_t at = strays[sourceStrays.size()];
        differences.push_back("\"" + std::string(translation.substr(at, 2)) +
                              "\" here is no conversion; a percent sign is %%");
    }
    // Most translations keep the conversions as they are: nothing to match.
    if (std::equal(from.begin(), from.end(), to.begin(), to.end(),
                   [](const Conversion& a, const Conversion& b) {
                       return a.type == b.type && a.argument == b.argument;
                   }))
        return differences;
    if (!NamesArguments(from) && !NamesArguments(to)) {
        for (std::size_t i = 0; i < std::max(from.size(), to.size()); ++i) {
            if (i >= to.size())
                differences.push_back(from[i].text + " in the source is missing here");
            else if (i >= from.size())
                differences.push_back(to[i].text + " here is not in the source");
            else if (from[i].type != to[i].type)
                differences.push_back(from[i].text + " in the source is " + to[i].text + " here");
        }
        return differences;
    }
    const auto a = ByArgument(from), b = ByArgument(to);
    for (const auto& [argument, uses] : a) {
        const auto there = b.find(argument);
        if (there == b.end())
            differences.push_back(uses.front()->text + " in the source is missing here");
        else if (const auto types = Types(uses); types != Types(there->second))
            differences.push_back(uses.front()->text + " in the source is " +
                                  Unlike(there->second, types)->text + " here");
    }
    for (const auto& [argument, uses] : b) {
        if (!a.contains(argument))
            differences.push_back(uses.front()->text + " here is not in the source");
    }
    return differences;
}

} // namespace checks
