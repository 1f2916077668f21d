/*
 * Compares one translation with its source value and words each disagreement as a message.
 * CheckPair goes through the enabled checks in a fixed order: the format checks hand both strings
 * to the printf and brace parsers, while the others count or cut out the same thing on both sides
 * with the small helpers and compare the results. Several findings of one check are joined into
 * one message. No state is kept between calls.
 */
#include "checks/PairChecks.h"

#include "checks/BraceFormat.h"
#include "checks/PrintfFormat.h"

#include <algorithm>
#include <cctype>

namespace checks {

namespace {

// Line breaks are left out on purpose of the whitespace check's blanks: they are counted by the
// newlines check, and IsSpace adds them where words are split.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsSpace(char c) {
    return IsBlank(c) || c == '\n' || c == '\r';
}
bool IsLetter(unsigned char c) {
    // Setting bit 0x20 folds capitals onto small letters ('A' 0x41 becomes 'a' 0x61), whatever the
    // locale.
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

// An empty list gives an empty string, which CheckPair's `add` takes as nothing to report.
std::string Joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : "; ") + p;
    return out;
}

// Counts matches that do not overlap. `what` must not be empty, or the search would find the same
// place forever.
std::size_t Count(std::string_view s, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = s.find(what); at != std::string_view::npos;
         at = s.find(what, at + what.size()))
        ++n;
    return n;
}

std::string Plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string_view Leading(std::string_view s) {
    std::size_t n = 0;
    while (n < s.size() && IsBlank(s[n]))
        ++n;
    return s.substr(0, n);
}

// For a value of blanks alone, this and Leading both return the whole value.
std::string_view Trailing(std::string_view s) {
    std::size_t n = 0;
    while (n < s.size() && IsBlank(s[s.size() - 1 - n]))
        ++n;
    return s.substr(s.size() - n);
}

// A run of non-blanks with a letter in it (any byte of UTF-8 beyond ASCII
// counts as one).
std::size_t Words(std::string_view s) {
    std::size_t words = 0;
    bool inWord = false, letter = false;
    // Runs one step past the end, so that the end closes the last word as a blank would. "Save 10
    // files" gives 2, since "10" has no letter.
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || IsSpace(s[i])) {
            words += inWord && letter;
            inWord = letter = false;
            continue;
        }
        inWord = true;
        const auto c = static_cast<unsigned char>(s[i]);
        letter = letter || IsLetter(c) || c >= 0x80;
    }
    return words;
}

// Whether "&" at `at` starts an entity: "&amp;", "&#39;", "&#x27;".
bool Entity(std::string_view s, std::size_t at) {
    std::size_t i = at + 1;
    if (i < s.size() && s[i] == '#') {
        ++i;
        const bool hex = i < s.size() && (s[i] == 'x' || s[i] == 'X');
        i += hex;
        const std::size_t from = i;
        // Digits a to f pass only after an "x", so "&#x2f;" is an entity and "&#2f;" is not.
        while (i < s.size() && (std::isxdigit(static_cast<unsigned char>(s[i])) != 0) &&
               (hex || (s[i] >= '0' && s[i] <= '9')))
            ++i;
        return i > from && i < s.size() && s[i] == ';';
    }
    // Only the shape is tested, not a list of known names: letters or digits up to a ";". "&File"
    // lacks the ";" and so stays an accelerator.
    const std::size_t from = i;
    while (i < s.size() &&
           (IsLetter(static_cast<unsigned char>(s[i])) || (s[i] >= '0' && s[i] <= '9')))
        ++i;
    return i > from && i < s.size() && s[i] == ';';
}

} // namespace

int Accelerators(std::string_view value) {
    int n = 0;
    for (std::size_t i = value.find('&'); i < value.size(); i = value.find('&', i + 1)) {
        if (i + 1 < value.size() && value[i + 1] == '&') {
            // Steps over the second "&" so that it cannot start a mark of its own: in "&&&File"
            // the first two are a pair and the third counts, giving 1.
            ++i;
            continue;
        }
        if (i + 1 < value.size() && !IsSpace(value[i + 1]) && !Entity(value, i))
            ++n;
    }
    return n;
}

std::vector<Problem> CheckPair(std::string_view source, std::string_view translation, Mask enabled,
                               ShowBytes show) {
    std::vector<Problem> problems;
    const auto on = [&](Id id) { return (enabled & Bit(id)) != 0; };
    // An empty message means the check found nothing, so callers can pass their result on
    // untested.
    const auto add = [&](Id id, std::string message) {
        if (!message.empty())
            problems.push_back({id, std::move(message)});
    };
    if (on(Id::Printf))
        add(Id::Printf, show(Joined(PrintfDifferences(source, translation))));
    // PrintfDifferences returns nothing for a source without conversions, so this check and printf
    // never both report a pair. Only the first added conversion is named.
    if (on(Id::PrintfAdded) && Conversions(source).empty())
        if (const std::vector<Conversion> added = Conversions(translation); !added.empty())
            add(Id::PrintfAdded, show(added.front().text + " here, where the source has no "
                                                           "conversion"));
    if (on(Id::Braces))
        add(Id::Braces, show(Joined(BraceDifferences(source, translation))));
    if (on(Id::Newlines)) {
        std::vector<std::string> parts;
        if (const auto a = Count(source, "\n"), b = Count(translation, "\n"); a != b)
            parts.push_back(Plural(a, "line break", "line breaks") + " in the source, " +
                            std::to_string(b) + " here");
        // Counts the two characters backslash and n, not a real line break. A source with none is
        // not compared, as the pair may be plain text there, such as a path holding "\new".
        if (const auto a = Count(source, "\\n"), b = Count(translation, "\\n"); a != 0 && a != b)
            parts.push_back(std::to_string(a) + " escaped \\n in the source, " + std::to_string(b) +
                            " here");
        add(Id::Newlines, Joined(parts));
    }
    if (on(Id::Whitespace)) {
        std::vector<std::string> parts;
        // Compares the blanks themselves, not their number: a tab in place of a space is a
        // difference too.
        if (Leading(source) != Leading(translation))
            parts.push_back("the source starts with \"" + show(Leading(source)) +
                            "\", this with \"" + show(Leading(translation)) + "\"");
        if (Trailing(source) != Trailing(translation))
            parts.push_back("the source ends with \"" + show(Trailing(source)) +
                            "\", this with \"" + show(Trailing(translation)) + "\"");
        add(Id::Whitespace, Joined(parts));
    }
    if (on(Id::Accelerator)) {
        if (const int a = Accelerators(source), b = Accelerators(translation); a != b)
            add(Id::Accelerator,
                Plural(static_cast<std::size_t>(a), "accelerator &", "accelerators &") +
                    " in the source, " + std::to_string(b) + " here");
    }
    // One-word values such as "OK" are often the same in both languages, so they are not reported.
    if (on(Id::Unchanged) && translation == source && Words(source) > 1)
        add(Id::Unchanged, "the same as the source");
    if (on(Id::Empty) && translation.empty() && !source.empty())
        add(Id::Empty, "empty, the source is not");
    return problems;
}

} // namespace checks
