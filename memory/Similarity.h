#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How close two source texts are, the way a translator judges it: by
// words, with placeholders and numbers weighing more than a word (a changed
// %d or count is a different message) and punctuation, case and accelerator
// marks less.
namespace memory {

enum class TokenKind { Word, Number, Placeholder, Punctuation };

struct Token {
    TokenKind kind;
    std::string folded; // compared: ASCII letters in lower case, no accelerator "&"
    std::string_view raw;
};

// The tokens of `text`: words (letters, digits and every byte beyond ASCII,
// which is how UTF-8 and the legacy code pages write letters), numbers,
// printf conversions and brace placeholders, each punctuation mark; blanks
// part them. An "&" before a letter is an accelerator, not punctuation.
std::vector<Token> Tokenize(std::string_view text);

// What a token weighs in a text: what a translator would have to change.
double Weight(TokenKind kind);

// 0 to 100: 100 for the same bytes, 99 for the same tokens spaced otherwise;
// else how much of the heavier text a weighed edit of tokens leaves alone.
int Score(const std::vector<Token>& a, std::string_view aText, const std::vector<Token>& b,
          std::string_view bText);

// Where `memorySource` and `source` differ only in numbers (at the same
// places), `translation` with each of them changed, when each stands in it
// exactly once; else nothing. "Page 2 of 5" from "Page 1 of 5" → "Seite 1
// von 5" gives "Seite 2 von 5".
std::optional<std::string> AdaptNumbers(const std::vector<Token>& memorySource,
                                        const std::vector<Token>& source,
                                        std::string_view translation);

} // namespace memory
