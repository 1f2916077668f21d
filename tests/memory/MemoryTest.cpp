// The translation memory in this process: how texts are cut into tokens,
// how alike two texts score, numbers carried into a translation, and what
// Find suggests from many pairs.

#include "memory/Memory.h"
#include "memory/Similarity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using memory::TokenKind;

// Score takes the texts as well as their tokens, and each token list must come from the text
// passed beside it.
int ScoreOf(const std::string& a, const std::string& b) {
    return memory::Score(memory::Tokenize(a), a, memory::Tokenize(b), b);
}

TEST(Similarity, TokensAreWordsNumbersPlaceholdersAndMarks) {
    // The "&" before "Open" leaves no token, while "&&" gives a single "&" mark. The comma after
    // "%1$s" stands alone, but the one inside "1,000.5" stays in the number. The two bytes of the
    // accented letter remain part of their word.
    const auto tokens = memory::Tokenize("&Open %1$s, {0:N2} caf\xC3\xA9 1,000.5 R&&D");
    std::vector<std::pair<TokenKind, std::string>> got;
    for (const memory::Token& t : tokens)
        got.emplace_back(t.kind, t.folded);
    const std::vector<std::pair<TokenKind, std::string>> expected = {
        {TokenKind::Word, "open"},
        {TokenKind::Placeholder, "%1$s"},
        {TokenKind::Punctuation, ","},
        {TokenKind::Placeholder, "{0:N2}"},
        {TokenKind::Word, "caf\xC3\xA9"},
        {TokenKind::Number, "1,000.5"},
        {TokenKind::Word, "r"},
        {TokenKind::Punctuation, "&"},
        {TokenKind::Word, "d"}};
    EXPECT_EQ(got, expected);
}

// How a translator would judge each pair: worth suggesting or not. The
// lows are the wrong guesses users report of other matchers.
TEST(Similarity, ScoresJudgeAsATranslatorWould) {
    // Both bounds are inclusive. Most cases give a range, so that the scoring can be tuned without
    // breaking the test as long as its judgement holds; equal bounds pin a score exactly, as with
    // 99 for texts that differ only in white space.
    struct Case {
        const char* a;
        const char* b;
        int atLeast, atMost;
    } cases[] = {
        {"Save the file", "Save the file", 100, 100},
        {"Save  the\nfile", "Save the file", 99, 99},
        {"Open file", "open file", 95, 98},
        {"&Open file", "Open file", 95, 98},
        {"Save the file", "Save the file.", 90, 98},
        {"Delete all selected items", "Delete all selected files", 70, 80},
        {"Open the file", "Open the files", 90, 98},
        {"Disc metadata", "Migrating metadata", 0, 60},
        {"API", "APR", 0, 0},
        {"Copied %d files", "Copied %s files", 0, 70},
        {"Page 1 of 5", "Page 2 of 5", 0, 75},
        {"Quit", "Quit the program now", 0, 40},
    };
    for (const Case& c : cases) {
        const int score = ScoreOf(c.a, c.b);
        EXPECT_GE(score, c.atLeast) << c.a << " / " << c.b;
        EXPECT_LE(score, c.atMost) << c.a << " / " << c.b;
        // The score must not depend on which text is the stored one and which is the one being
        // looked up.
        EXPECT_EQ(score, ScoreOf(c.b, c.a)) << "alike both ways: " << c.a << " / " << c.b;
    }
}

TEST(Similarity, NumbersAreCarriedIntoTheTranslationOnlyWhereEachStandsOnce) {
    // The first two texts are the stored source and the new one, and the third is the stored
    // source's translation. Only the sources are cut into tokens; the translation goes in as plain
    // text. The result is an optional, empty when the numbers can't be carried over.
    const auto adapt = [](const std::string& from, const std::string& to,
                          const std::string& translation) {
        return memory::AdaptNumbers(memory::Tokenize(from), memory::Tokenize(to), translation);
    };
    // Both numbers change: 1 becomes 2 and 5 becomes 6, each found once in the translation.
    EXPECT_EQ(adapt("Page 1 of 5", "Page 2 of 6", "Seite 1 von 5"), "Seite 2 von 6");
    EXPECT_EQ(adapt("Wait 10 s", "Wait 250 s", "Attendez 10 s"), "Attendez 250 s");
    EXPECT_EQ(adapt("1 of 1", "2 of 1", "1 sur 1"), std::nullopt); // which 1?
    // The translation spells the number as a word, so there is no "1" in it to replace.
    EXPECT_EQ(adapt("Page 1", "Page 2", "Seite eins"), std::nullopt);
    EXPECT_EQ(adapt("Page 1", "Sheet 2", "Seite 1"), std::nullopt); // a word changed too
    EXPECT_EQ(adapt("Page 1", "Page 1", "Seite 1"), std::nullopt);  // nothing to change
}

TEST(Memory, FindsTheSameTextFirst_ThenTextsAlike_EachTranslationOnce) {
    memory::Memory m;
    m.Add("Save the file", "Enregistrer le fichier", {"a.txt", 1, "SAVE"});
    m.Add("Save the file", "Enregistrer le fichier", {"b.txt", 4, "SAVE_AS"});
    m.Add("Save the file", "Sauver le fichier", {"c.txt", 2, "SAVE"});
    m.Add("Save the files", "Enregistrer les fichiers", {"a.txt", 2, "SAVE_ALL"});
    m.Add("Quit", "Quit", {"a.txt", 3, "QUIT"}); // its own text: no translation
    m.Add("Page 1 of 5", "Page 1 sur 5", {"a.txt", 5, "PAGE"});
    // Index comes after the last Add and before the first Find.
    m.Index();
    // Six Adds leave four pairs: the first two share both text and translation and count as one,
    // and "Quit" is not kept. The second translation of "Save the file" is a pair of its own.
    EXPECT_EQ(m.Size(), 4u);

    // The arguments after the text are the lowest score accepted and the largest number of
    // suggestions.
    const auto exact = m.Find("Save the file", 50, 5);
    ASSERT_EQ(exact.size(), 3u);
    EXPECT_EQ(exact[0].translation, "Enregistrer le fichier");
    EXPECT_EQ(exact[0].score, 100);
    // The pair was added from a.txt and b.txt, so two places agree on this translation.
    EXPECT_EQ(exact[0].agreeing, 2);
    EXPECT_EQ(exact[1].translation, "Sauver le fichier");
    EXPECT_EQ(exact[2].translation, "Enregistrer les fichiers");
    EXPECT_LT(exact[2].score, 100);

    // Even a lowest score of 0 brings nothing here, so texts with nothing in common with the query
    // are not offered as filler.
    EXPECT_TRUE(m.Find("Quit", 0, 5).empty());
    EXPECT_EQ(m.Find("Save the file", 100, 1).size(), 1u);

    // The similarity cases above hold a pair like this to 75 at most, yet it passes a floor of 90
    // here because its number can be carried over: 1 becomes 3 and 5 stays.
    const auto adapted = m.Find("Page 3 of 5", 90, 1);
    ASSERT_EQ(adapted.size(), 1u);
    EXPECT_EQ(adapted[0].translation, "Page 3 sur 5");
    EXPECT_TRUE(adapted[0].adapted);
    // The suggestion still reports the text as it was stored, with its 1, although the translation
    // now says 3.
    EXPECT_EQ(adapted[0].memorySource, "Page 1 of 5");
    EXPECT_EQ(adapted[0].origin->key, "PAGE");
}

// Among many pairs the index finds the one alike, however common the words
// it shares with the rest.
TEST(Memory, AmongManyPairs_TheIndexFindsTheOneAlike) {
    memory::Memory m;
    // These texts differ from one another only in their number, and they share "The" with the text
    // looked for.
    for (int i = 0; i < 20000; ++i)
        m.Add("The file " + std::to_string(i) + " is open", "x" + std::to_string(i),
              {"m.txt", i, ""});
    m.Add("The archive could not be extracted", "L'archive n'a pas pu être extraite",
          {"m.txt", 1, "K"});
    m.Index();
    // The added full stop means that no stored text equals the query, so the pair has to be found
    // by likeness.
    const auto found = m.Find("The archive could not be extracted.", 80, 3);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0].translation, "L'archive n'a pas pu être extraite");
    EXPECT_GE(found[0].score, 90);
}

} // namespace
