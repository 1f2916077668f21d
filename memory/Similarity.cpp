/*
 * Splits a text into tokens and judges how alike two texts are by a weighted edit distance over
 * those tokens. Tokenize feeds both Score, which gives 0 to 100, and AdaptNumbers, which instead
 * carries changed numbers into a translation when no other token differs. The weights of the token
 * kinds set what a change costs. A token's raw part is a view into the text it came from, so that
 * text must outlive the tokens.
 */
#include "memory/Similarity.h"

#include <algorithm>

namespace memory {

namespace {

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(unsigned char c) {
    // Bytes from 0x80 up count as letters, so a UTF-8 character of several bytes is not split.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80 || c == '_';
}
bool IsBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The end of a printf conversion at `at` ("%d", "%1$s", "%-5.2f", "%0:s",
// "%(name)s", "%lld"), or `at` for none.
std::size_t Conversion(std::string_view s, std::size_t at) {
    std::size_t i = at + 1;
    if (i < s.size() && s[i] == '(') {
        const std::size_t close = s.find(')', i);
        if (close == std::string_view::npos || close - i > 40)
            return at;
        i = close + 1;
    }
    // Flags, width, precision and argument position pass in one run, in whatever order: in "%1$s"
    // the loop takes "1$", and the "s" then ends the conversion.
    while (i < s.size() && (IsDigit(static_cast<unsigned char>(s[i])) ||
                            std::string_view("-+ #0.*$:").find(s[i]) != std::string_view::npos))
        ++i;
    while (i < s.size() && std::string_view("hlLqjzt").find(s[i]) != std::string_view::npos)
        ++i;
    if (i < s.size() && std::string_view("diouxXeEfFgGcspaA").find(s[i]) != std::string_view::npos)
        return i + 1;
    return at;
}

// The end of a brace placeholder at `at` ("{0}", "{name}", "{0:N2}"), or
// `at` for none: a short run without another brace or a blank first.
std::size_t Brace(std::string_view s, std::size_t at) {
    if (at + 1 >= s.size() || s[at + 1] == '{' || IsBlank(static_cast<unsigned char>(s[at + 1])))
        return at;
    for (std::size_t i = at + 1; i < s.size() && i - at <= 40; ++i) {
        if (s[i] == '}')
            return i + 1;
        if (s[i] == '{')
            return at;
    }
    return at;
}

// How much of two words' letters an edit keeps: 1 - Levenshtein / longer.
double LetterRatio(std::string_view a, std::string_view b) {
    // Only two rows are kept, and lengths are in bytes. "file" and "files" are one edit apart, so
    // the ratio is 1 - 1/5 = 0.8. At least one word must be non-empty, or the division is 0 by 0.
    std::vector<std::size_t> row(b.size() + 1), next(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        next[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j)
            next[j] = std::min(
                {row[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1), row[j] + 1, next[j - 1] + 1});
        row.swap(next);
    }
    return 1.0 -
           static_cast<double>(row[b.size()]) / static_cast<double>(std::max(a.size(), b.size()));
}

// What changing word `x` into `y` costs: a word's weight, less where both
// are words of four letters or more that differ in an ending or a letter
// ("file" and "files"), as inflections do; short words and acronyms
// ("API", "APR") differ wholly.
double WordChange(const Token& x, const Token& y) {
    if (x.kind != TokenKind::Word || y.kind != TokenKind::Word || x.folded.size() < 4 ||
        y.folded.size() < 4)
        return std::max(Weight(x.kind), Weight(y.kind));
    const double ratio = LetterRatio(x.folded, y.folded);
    return ratio >= 0.75 ? Weight(x.kind) * (1.0 - ratio) : Weight(x.kind);
}

std::string Folded(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (const char c : raw) {
        // Drops the accelerator mark, so "&File" folds to "file"; only ASCII letters are lowered.
        if (c == '&')
            continue;
        out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

} // namespace

std::vector<Token> Tokenize(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    const auto add = [&](TokenKind kind, std::size_t from, std::size_t to) {
        const std::string_view raw = text.substr(from, to - from);
        tokens.push_back({kind, kind == TokenKind::Word ? Folded(raw) : std::string(raw), raw});
        i = to;
    };
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (IsBlank(c)) {
            ++i;
        } else if (c == '%' && Conversion(text, i) > i) {
            add(TokenKind::Placeholder, i, Conversion(text, i));
        } else if (c == '{' && Brace(text, i) > i) {
            add(TokenKind::Placeholder, i, Brace(text, i));
        } else if (IsDigit(c)) {
            std::size_t end = i + 1;
            // 1,000 and 3.5 are one number; "1." ending a sentence is not.
            while (end < text.size() &&
                   (IsDigit(static_cast<unsigned char>(text[end])) ||
                    ((text[end] == '.' || text[end] == ',') && end + 1 < text.size() &&
                     IsDigit(static_cast<unsigned char>(text[end + 1])))))
                ++end;
            add(TokenKind::Number, i, end);
        } else if (IsLetter(c) || (c == '&' && i + 1 < text.size() &&
                                   IsLetter(static_cast<unsigned char>(text[i + 1])))) {
            // Digits, apostrophes and an inner & before a letter stay in the word: "mp3" is one
            // word with no number in it, and "Sa&ve" folds to "save".
            std::size_t end = i + 1;
            while (end < text.size()) {
                const auto d = static_cast<unsigned char>(text[end]);
                if (IsLetter(d) || IsDigit(d) || d == '\'' ||
                    (d == '&' && end + 1 < text.size() &&
                     IsLetter(static_cast<unsigned char>(text[end + 1]))))
                    ++end;
                else
                    break;
            }
            add(TokenKind::Word, i, end);
        } else {
            add(TokenKind::Punctuation, i, i + 1);
        }
    }
    return tokens;
}

double Weight(TokenKind kind) {
    switch (kind) {
    case TokenKind::Word:
        return 1.0;
    case TokenKind::Number:
    case TokenKind::Placeholder:
        return 1.5;
    case TokenKind::Punctuation:
        break;
    }
    return 0.25;
}

int Score(const std::vector<Token>& a, std::string_view aText, const std::vector<Token>& b,
          std::string_view bText) {
    if (aText == bText)
        return 100;
    double wa = 0, wb = 0;
    for (const Token& t : a)
        wa += Weight(t.kind);
    for (const Token& t : b)
        wb += Weight(t.kind);
    const double heavier = std::max(wa, wb);
    // Neither text has a token, as when both are blank; this also avoids dividing by zero.
    if (heavier == 0)
        return 0;
    // A weighed edit distance of tokens, one row at a time.
    std::vector<double> row(b.size() + 1), next(b.size() + 1);
    for (std::size_t j = 1; j <= b.size(); ++j)
        row[j] = row[j - 1] + Weight(b[j - 1].kind);
    // Here row[j] is the cost of turning the tokens of `a` before this one into the first j of
    // `b`.
    for (std::size_t i = 1; i <= a.size(); ++i) {
        const Token& x = a[i - 1];
        next[0] = row[0] + Weight(x.kind);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const Token& y = b[j - 1];
            double change = WordChange(x, y);
            // Overrides WordChange, which charges equal words under four letters in full. "File"
            // against "&file" costs 0.1.
            if (x.kind == y.kind && x.folded == y.folded)
                change = x.raw == y.raw ? 0.0 : 0.1; // case, or an accelerator
            next[j] = std::min(
                {row[j - 1] + change, row[j] + Weight(x.kind), next[j - 1] + Weight(y.kind)});
        }
        row.swap(next);
    }
    const double distance = row[b.size()];
    // The tokens match but the texts do not, so only blanks differ; 100 is kept for equal texts.
    if (distance == 0)
        return 99;
    const int score = static_cast<int>(100.0 * (1.0 - distance / heavier));
    // "Save all" against "Have all" has a distance of 0.25 out of 2, which gives 87.5 and is cut
    // to 87. The cap at 98 keeps a tiny change in a long text below the 99 for blanks.
    return std::clamp(score, 0, 98);
}

std::optional<std::string> AdaptNumbers(const std::vector<Token>& memorySource,
                                        const std::vector<Token>& source,
                                        std::string_view translation) {
    if (memorySource.size() != source.size())
        return std::nullopt;
    std::vector<std::pair<std::string_view, std::string_view>> changes;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const Token& from = memorySource[i];
        const Token& to = source[i];
        if (from.kind != to.kind)
            return std::nullopt;
        if (from.raw == to.raw)
            continue;
        // Raw text is compared, so even a change of case in a word refuses the pair.
        if (from.kind != TokenKind::Number)
            return std::nullopt;
        changes.emplace_back(from.raw, to.raw);
    }
    // Without a changed number there is nothing to adapt, and Find scores the pair instead.
    if (changes.empty())
        return std::nullopt;
    // These tokens view `translation`, not the copy, so edits to the copy leave them valid.
    const std::vector<Token> target = Tokenize(translation);
    std::string adapted(translation);
    // From the end, so that the places of those before stay.
    std::vector<std::pair<std::size_t, std::size_t>> edits; // token index, change
    for (std::size_t c = 0; c < changes.size(); ++c) {
        std::size_t found = 0, at = 0;
        for (std::size_t t = 0; t < target.size(); ++t) {
            if (target[t].kind == TokenKind::Number && target[t].raw == changes[c].first) {
                ++found;
                at = t;
            }
        }
        // The old number must stand exactly once: with two, it is unclear which to change, and one
        // written another way, as "1.000" for "1,000", is not found.
        if (found != 1)
            return std::nullopt;
        // Two changes of the same old number, as from "3 x 3" to "4 x 5", would both claim a lone
        // "3" in the translation.
        for (const auto& [other, _] : edits)
            if (other == at)
                return std::nullopt;
        edits.emplace_back(at, c);
    }
    std::sort(edits.begin(), edits.end(),
              [](const auto& x, const auto& y) { return x.first > y.first; });
    for (const auto& [t, c] : edits) {
        // When "Page 9 of 12" becomes "Page 10 of 15", offset 10 is replaced before offset 5, so
        // the longer "10" shifts nothing still to be edited.
        const std::size_t offset =
            static_cast<std::size_t>(target[t].raw.data() - translation.data());
        adapted.replace(offset, target[t].raw.size(), changes[c].second);
    }
    return adapted;
}

} // namespace memory
