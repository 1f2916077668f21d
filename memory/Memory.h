#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A translation memory: what a team already translated, as pairs of source
// text and translation, keyed by text rather than by key, so that a key
// whose source changed a little, or a new key that says what an old one
// said, finds the translation made before.
namespace memory {

// Where a pair came from, for the translator to judge it by.
struct Origin {
    std::string file;
    long line = 0;
    std::string key; // empty where the file has none (a compendium's entry)
};

struct Suggestion {
    std::string translation; // with changed numbers put in, where `adapted`
    std::string_view memorySource;
    const Origin* origin = nullptr;
    int score = 0; // 100: the same source text
    bool adapted = false;
    int agreeing = 1; // how many times the memory gives this translation of that text
};

class Memory {
public:
    // Takes the pair unless its translation is empty or the source's own
    // text, which is no translation. A pair met again counts once more.
    void Add(std::string_view source, std::string_view translation, Origin origin);
    std::size_t Size() const { return pairs_.size(); }

    // Builds the index of words that Find looks candidates up by: what Find
    // costs then grows with the words of a text, not with the memory.
    void Index();

    // The best `best` suggestions for `source` scoring at least `minScore`
    // (one caller at a time),
    // the best first, each translation once: the same text first (100), then
    // texts alike (see Score), a translation whose source differs only in
    // numbers with the numbers changed.
    std::vector<Suggestion> Find(std::string_view source, int minScore, std::size_t best) const;

private:
    struct Pair {
        std::string source, translation;
        std::uint32_t origin = 0;
        int count = 1;
        float weight = 0, punctuation = 0; // of its source's tokens
    };
    std::vector<Pair> pairs_;
    std::vector<Origin> origins_;
    std::unordered_map<std::string, std::uint32_t> byPair_; // source '\0' translation
    std::unordered_map<std::string_view, std::vector<std::uint32_t>> bySource_;
    std::unordered_map<std::string, std::vector<std::uint32_t>> byWord_;
    // What each pair shares with the text Find looks up, one slot a pair,
    // kept from text to text: a map of the candidates, a node each, cost
    // most of a suggest run. So Find is for one thread at a time.
    struct Shared {
        double all = 0, numbers = 0;
        bool met = false;
    };
    mutable std::vector<Shared> shared_;
    mutable std::vector<std::uint32_t> met_;
};

} // namespace memory
