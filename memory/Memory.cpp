/*
 * Collects pairs of source and translation, then suggests earlier translations for a text, first
 * by equal source and then by shared words. Add counts repeats, Index builds the lookup tables,
 * and Find ranks the pairs those tables lead to. Index must follow the last Add and come before
 * Find, because its source table holds views into the stored pairs, which move when the list
 * grows. Suggestions point into the same storage, so they must be used before another Add.
 */
#include "memory/Memory.h"

#include "memory/Similarity.h"

#include <algorithm>

namespace memory {

namespace {

// A word in more pairs than this is too common to find candidates by
// alone ("the", "%s"); it still counts toward those other words found.
constexpr std::size_t CommonWord = 2000;
// Candidates scored in full per text, the likeliest first.
constexpr std::size_t MostScored = 100;
// A translation whose source differs only in numbers, changed to match.
constexpr int AdaptedScore = 97;

bool Content(const Token& t) {
    return t.kind != TokenKind::Punctuation;
}

// What a token is looked up by: a word of four letters or more by its first
// four, so that "files" finds "file" and "selected" "selection", which the
// score takes for little changes; other tokens as they are.
std::string IndexKey(const Token& t) {
    // Lengths are in bytes, and the leading \x01 keeps a cut word apart from a token used whole.
    if (t.kind == TokenKind::Word && t.folded.size() >= 4)
        return "\x01" + t.folded.substr(0, 4);
    return t.folded;
}

} // namespace

void Memory::Add(std::string_view source, std::string_view translation, Origin origin) {
    if (translation.empty() || translation == source || source.empty())
        return;
    std::string both;
    both.reserve(source.size() + translation.size() + 1);
    // The NUL keeps "ab" with "c" apart from "a" with "bc".
    both.append(source).append(1, '\0').append(translation);
    if (const auto it = byPair_.find(both); it != byPair_.end()) {
        // A repeat keeps the origin of the first one; the new origin is dropped.
        ++pairs_[it->second].count;
        return;
    }
    byPair_.emplace(std::move(both), static_cast<std::uint32_t>(pairs_.size()));
    origins_.push_back(std::move(origin));
    pairs_.push_back({std::string(source), std::string(translation),
                      static_cast<std::uint32_t>(origins_.size() - 1), 1, 0, 0});
}

void Memory::Index() {
    bySource_.clear();
    byWord_.clear();
    bySource_.reserve(pairs_.size());
    std::vector<std::string_view> seen;
    for (std::uint32_t i = 0; i < pairs_.size(); ++i) {
        Pair& p = pairs_[i];
        bySource_[p.source].push_back(i);
        seen.clear();
        for (const Token& t : Tokenize(p.source)) {
            (Content(t) ? p.weight : p.punctuation) += static_cast<float>(Weight(t.kind));
            if (!Content(t))
                continue;
            // Pairs are visited in rising order, so looking at the last entry is enough to post a
            // pair once: "file files" adds its index a single time.
            std::vector<std::uint32_t>& postings = byWord_[IndexKey(t)];
            if (postings.empty() || postings.back() != i)
                postings.push_back(i);
        }
    }
}

std::vector<Suggestion> Memory::Find(std::string_view source, int minScore,
                                     std::size_t best) const {
    std::vector<Suggestion> found;
    // Merges by translation text: counts add up over pairs, and a higher score brings its own
    // source and origin along.
    const auto add = [&](const Pair& p, int score, std::string translation, bool adapted) {
        for (Suggestion& s : found) {
            if (s.translation == translation) {
                if (score > s.score) {
                    s.score = score;
                    s.memorySource = p.source;
                    s.origin = &origins_[p.origin];
                }
                s.agreeing += p.count;
                return;
            }
        }
        found.push_back(
            {std::move(translation), p.source, &origins_[p.origin], score, adapted, p.count});
    };
    if (const auto it = bySource_.find(source); it != bySource_.end())
        for (const std::uint32_t i : it->second)
            add(pairs_[i], 100, pairs_[i].translation, false);

    if (minScore < 100) {
        const std::vector<Token> tokens = Tokenize(source);
        double weight = 0, punctuation = 0, numbers = 0;
        std::vector<const Token*> words;
        for (const Token& t : tokens) {
            (Content(t) ? weight : punctuation) += Weight(t.kind);
            if (t.kind == TokenKind::Number)
                numbers += Weight(t.kind);
            // Words with one key are kept once, or the same posting list would be added to a
            // pair's sum twice.
            if (Content(t) && std::none_of(words.begin(), words.end(), [&](const Token* w) {
                    return IndexKey(*w) == IndexKey(t);
                }))
                words.push_back(&t);
        }
        // The rarest words first: they find candidates, common ones only
        // add to those found.
        struct List {
            const std::vector<std::uint32_t>* postings;
            double weight;
            bool number;
        };
        std::vector<List> lists;
        for (const Token* w : words)
            if (const auto it = byWord_.find(IndexKey(*w)); it != byWord_.end())
                lists.push_back({&it->second, Weight(w->kind), w->kind == TokenKind::Number});
        std::sort(lists.begin(), lists.end(), [](const List& x, const List& y) {
            return x.postings->size() < y.postings->size();
        });
        if (shared_.size() != pairs_.size())
            shared_.assign(pairs_.size(), Shared{});
        met_.clear();
        for (const List& list : lists) {
            // The first list finds even when it is long, so a text of common words alone still
            // gets candidates. With lists of 10, 500 and 3000 pairs, the first two find and the
            // third only adds weight.
            const bool finds = met_.empty() || list.postings->size() <= CommonWord;
            for (const std::uint32_t i : *list.postings) {
                Shared& s = shared_[i];
                if (!s.met) {
                    if (!finds)
                        continue;
                    s.met = true;
                    met_.push_back(i);
                }
                s.all += list.weight;
                s.numbers += list.number ? list.weight : 0;
            }
        }
        // What a candidate can score at most: all it shares kept, all else
        // changed; and where all but numbers may be shared, the score of a
        // translation with its numbers changed.
        std::vector<std::pair<double, std::uint32_t>> candidates;
        for (const std::uint32_t i : met_) {
            const Shared s = shared_[i];
            // Clearing each met slot before any skip leaves the whole table zeroed for the next
            // call, at a cost that follows the candidates and not the memory.
            shared_[i] = Shared{};
            const Pair& p = pairs_[i];
            if (p.source == source)
                continue;
            const double kept = std::min(punctuation, double(p.punctuation));
            const double heavier = std::max(weight + punctuation, double(p.weight + p.punctuation));
            // For "Open file" against "Open file now." the shared weight is 2 and the heavier side
            // 3.25, so the bound is 61.5 and a minScore of 70 drops the pair unscored.
            double bound = (s.all + kept) / heavier * 100.0;
            // "Page 5" against "Page 3" shares only 1 of 2.5, a bound of 40, but counting the
            // number as shared makes the ratio 1, which lifts the bound to 97. Numbers already
            // shared are subtracted first so as not to count twice.
            if (AdaptedScore >= minScore && (s.all - s.numbers + numbers + kept) / heavier >= 0.999)
                bound = std::max(bound, double(AdaptedScore));
            if (bound >= minScore)
                candidates.emplace_back(bound, i);
        }
        const std::size_t scored = std::min(candidates.size(), MostScored);
        std::partial_sort(candidates.begin(), candidates.begin() + static_cast<long>(scored),
                          candidates.end(), [](const auto& x, const auto& y) {
                              // Ties go to the earlier pair, so the cut at MostScored does not
                              // depend on the order pairs were met in.
                              return x.first != y.first ? x.first > y.first : x.second < y.second;
                          });
        for (std::size_t c = 0; c < scored; ++c) {
            const Pair& p = pairs_[candidates[c].second];
            const std::vector<Token> theirs = Tokenize(p.source);
            if (std::optional<std::string> adapted = AdaptNumbers(theirs, tokens, p.translation)) {
                if (AdaptedScore >= minScore)
                    add(p, AdaptedScore, std::move(*adapted), true);
                // An adaptable pair is not scored as well, even when minScore is above 97.
                continue;
            }
            if (const int score = Score(theirs, p.source, tokens, source); score >= minScore)
                add(p, score, p.translation, false);
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Suggestion& x, const Suggestion& y) {
        return x.score != y.score ? x.score > y.score : x.agreeing > y.agreeing;
    });
    if (found.size() > best)
        found.resize(best);
    return found;
}

} // namespace memory
