// resmerge suggest: what the memory suggests for each key that needs work,
// from the table itself, other tables and a PO compendium; its JSON; and
// --apply-exact, which writes only translations of the very same text.

#include "tests/cli/RunResmerge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using resmerge_test::Result;
using ::testing::HasSubstr;
using ::testing::Not;

class Suggest : public resmerge_test::InFolder {};

TEST_F(Suggest, KeysThatNeedWork_GetTheSameTextsTranslation_OrOneAlike) {
    // old.txt gives the source text behind translations already in fr.txt: GONE pairs "Delete all
    // selected items" with its French even though en.txt no longer has that key.
    File("old.txt", "SAVE#Save the file#\r\nOPEN#Open the file#\r\nGONE#Delete all selected "
                    "items#\r\n");
    File("en.txt", "SAVE#Save the file#\r\nOPEN#Open the file.#\r\nSAVE2#Save the file#\r\n"
                   "DEL#Delete all selected items#\r\nPAGE#Page 3 of 5#\r\nAPI#APR#\r\n");
    // SAVE2 still holds the source text, which counts as untranslated. DEL, PAGE and API have no
    // record here, so they count as missing.
    File("fr.txt",
         "SAVE#Enregistrer le fichier#\r\nOPEN#Ouvrir un fichier#\r\nSAVE2#Save the "
         "file#\r\nGONE#Supprimer tous les \xC3\xA9l\xC3\xA9ments s\xC3\xA9lectionn\xC3\xA9s#\r\n");
    std::filesystem::create_directory(dir / "other");
    // The key API is in both en.txt files with different texts, "APR" and "API". A memory looked
    // up by key instead of by text would wrongly offer "Interface API".
    File("other/en.txt", "P#Page 1 of 5#\r\nAPI#API#\r\n");
    File("other/fr.txt", "P#Page 1 sur 5#\r\nAPI#Interface API#\r\n");
    const Result r = Run({"suggest", "--source", "en.txt", "--previous-source", "old.txt",
                          "--memory", "other/en.txt=other/fr.txt", "fr.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    // SAVE2 is untranslated: the same text's translation, from SAVE.
    EXPECT_THAT(r.out, HasSubstr("fr.txt:3: suggestion 100%: SAVE2: \"Enregistrer le fichier\" "
                                 "(for \"Save the file\", fr.txt:1 SAVE)\n"));
    // OPEN's source changed: its own old translation, made from the old text.
    EXPECT_THAT(r.out, HasSubstr("fr.txt:2: suggestion "));
    // The score is left out of both checks on OPEN, so they pin the place and the texts but not
    // the number that one added full stop costs.
    EXPECT_THAT(r.out,
                HasSubstr("OPEN: \"Ouvrir un fichier\" (for \"Open the file\", fr.txt:2 OPEN)"));
    // DEL is missing: the obsolete key's translation of the same text.
    EXPECT_THAT(r.out, HasSubstr("en.txt:4: suggestion 100%: DEL: \"Supprimer tous les"));
    // PAGE: another product's translation, its number changed.
    EXPECT_THAT(r.out, HasSubstr("en.txt:5: suggestion 97%: PAGE: \"Page 3 sur 5\" (numbers "
                                 "changed, for \"Page 1 of 5\", other/fr.txt:1 P)"));
    // "APR" is not "API": no guess.
    EXPECT_THAT(r.out, Not(HasSubstr("API:")));
    // The five are OPEN, SAVE2, DEL, PAGE and API; SAVE is translated and its source is unchanged.
    // SAVE2 and DEL find the same text, OPEN and PAGE one alike, API none.
    EXPECT_THAT(r.err, HasSubstr("fr.txt: 5 keys need work: 2 with the same text in the memory, "
                                 "2 with one alike, 1 with none"));

    // This run has no --memory, yet the count stays at five: which keys need work depends on the
    // tables, not on what the memory can offer.
    const Result json =
        Run({"suggest", "--json", "--source", "en.txt", "--previous-source", "old.txt", "fr.txt"});
    ASSERT_EQ(json.status, 0) << json.err;
    // With exceptions turned off, bad JSON gives a discarded value instead of a throw, so the next
    // check can print the output that failed to parse.
    const nlohmann::json doc = nlohmann::json::parse(json.out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << json.out;
    // This must stop the test on a mismatch: the document is const, and indexing a const array
    // past its end is undefined.
    ASSERT_EQ(doc["keys"].size(), 5u);
    EXPECT_EQ(doc["keys"][0]["key"], "OPEN");
    EXPECT_EQ(doc["keys"][0]["needs"], "changed");
    EXPECT_EQ(doc["keys"][1]["needs"], "untranslated");
    EXPECT_EQ(doc["keys"][1]["suggestions"][0]["score"], 100);
    EXPECT_EQ(doc["keys"][1]["suggestions"][0]["from"]["key"], "SAVE");
}

TEST_F(Suggest, ACompendiumTeaches_AndMinScoreAndBestLimitWhatIsShown) {
    // Both tables are identical, so A and B are both untranslated and the table itself has no
    // translation to teach.
    File("en.txt", "A#Open the file#\r\nB#Close the window#\r\n");
    File("fr.txt", "A#Open the file#\r\nB#Close the window#\r\n");
    File("compendium.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                          "msgid \"Open the file\"\nmsgstr \"Ouvrir le fichier\"\n\n"
                          "msgid \"Open the files\"\nmsgstr \"Ouvrir les fichiers\"\n\n"
                          "#, fuzzy\n#| msgid \"%d file\"\n#| msgid_plural \"%d files\"\n"
                          "msgid \"%d window\"\nmsgid_plural \"%d windows\"\n"
                          "msgstr[0] \"%d fen\xC3\xAAtre\"\nmsgstr[1] \"%d fen\xC3\xAAtres\"\n\n"
                          "#, fuzzy\nmsgid \"Close the window\"\nmsgstr \"Fermer\"\n\n"
                          "msgid \"Close this window\"\nmsgstr \"Fermer cette fen\xC3\xAAtre\"\n");
    const Result all =
        Run({"suggest", "--source", "en.txt", "--memory", "compendium.po", "fr.txt"});
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_THAT(all.out, HasSubstr("fr.txt:1: suggestion 100%: A: \"Ouvrir le fichier\" (for "
                                   "\"Open the file\", compendium.po:4)\n"));
    EXPECT_THAT(all.out, HasSubstr("A: \"Ouvrir les fichiers\""));
    // A fuzzy entry is a guess, never a memory.
    EXPECT_THAT(all.out, Not(HasSubstr("\"Fermer\"")));
    // "this" for "the" changes a third of a short text: shown only when asked.
    EXPECT_THAT(all.out, Not(HasSubstr("B: ")));
    // B's near match is hidden by default and shown here, so its score lies between 60 and the
    // default limit.
    const Result lower = Run({"suggest", "--source", "en.txt", "--memory", "compendium.po",
                              "--min-score", "60", "fr.txt"});
    EXPECT_THAT(lower.out, HasSubstr("B: \"Fermer cette fen\xC3\xAAtre\""));

    // The whole output is compared, so neither the near match for A nor any line for B may appear.
    const Result best = Run({"suggest", "--source", "en.txt", "--memory", "compendium.po", "--best",
                             "1", "--min-score", "100", "fr.txt"});
    EXPECT_EQ(best.out, "fr.txt:1: suggestion 100%: A: \"Ouvrir le fichier\" (for \"Open the "
                        "file\", compendium.po:4)\n");
    // 101 and -1 lie just outside the two ends of the range. The message for -1 also shows that it
    // is read as the option's value, not as another option.
    for (const char* wrong : {"101", "-1", "x"}) {
        const Result r = Run({"suggest", "--source", "en.txt", "--min-score", wrong, "fr.txt"});
        EXPECT_EQ(r.status, 2) << wrong;
        EXPECT_THAT(r.err, HasSubstr("--min-score takes a number from 0 to 100")) << wrong;
    }
}

TEST_F(Suggest, ApplyExact_WritesOnlyTheSameTextsOneTranslation_EditingTheTable) {
    File("en.txt", "A#Save#\r\nB#Save#\r\nC#Open#\r\nD#Save all#\r\nE#Quit#\r\nF#Quit#\r\n"
                   "G#Quit#\r\n");
    // The comment line, the record order and the line ends must all come through the write
    // unchanged.
    const std::string table = "/ menu\r\nA#Enregistrer#\r\nB#Save#\r\nC#Open#\r\nD#Save all#\r\n"
                              "E#Quitter#\r\nF#Sortir#\r\nG#Quit#\r\n";
    File("fr.txt", table);
    const Result r =
        Run({"suggest", "--source", "en.txt", "--apply-exact", "fr.txt", "-o", "fr.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    // B takes A's; C and D have no same text; G's text has two translations.
    EXPECT_EQ(testing_support::ReadBytes(dir / "fr.txt"),
              "/ menu\r\nA#Enregistrer#\r\nB#Enregistrer#\r\nC#Open#\r\n"
              "D#Save all#\r\nE#Quitter#\r\nF#Sortir#\r\nG#Quit#\r\n");
    // G is the one left to choose, between "Quitter" from E and "Sortir" from F. C and D are in
    // neither count, as the memory holds no translation of their texts.
    EXPECT_THAT(r.err, HasSubstr("fr.txt: 1 translation of the same text written, 1 left to "
                                 "choose between two"));
    // Writing over the input must be asked for by name, as the first run did; without -o the
    // command stops with the usage status 2.
    const Result noOutput = Run({"suggest", "--source", "en.txt", "--apply-exact", "fr.txt"});
    EXPECT_EQ(noOutput.status, 2);
    EXPECT_THAT(noOutput.err, HasSubstr("--apply-exact needs -o OUT"));
}

} // namespace
