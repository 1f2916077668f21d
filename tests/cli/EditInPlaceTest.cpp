// The commands that write a table they were given edit it: in a real
// repository, git's diff shows only what the command changed. And the two
// exchange formats come back into a table through one importer, so that
// they agree on every value a table cannot hold.

#include "tests/cli/GitRepository.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using resmerge_test::Repository;
using ::testing::HasSubstr;
using testing_support::ProcessResult;

namespace {

// A table of 2,000 keys as people keep one: a comment above every 50th
// record, a blank line before every 100th, LF line ends; `missing` are left
// out, and `value` gives each record's text.
std::string Table(const std::vector<int>& missing, const std::string& value) {
    std::string bytes;
    for (int i = 0; i < 2000; ++i) {
        if (i % 100 == 0)
            bytes += "\n";
        if (i % 50 == 0)
            bytes += "/ part " + std::to_string(i / 50) + "\n";
        if (std::find(missing.begin(), missing.end(), i) == missing.end())
            bytes += "KEY" + std::to_string(i) + "#" + value + " " + std::to_string(i) + "#\n";
    }
    return bytes;
}

std::string NumStat(const Repository& repo) {
    const ProcessResult diff = repo.Git({"diff", "--numstat"});
    EXPECT_EQ(diff.status, 0) << diff.err;
    return diff.out;
}

TEST(EditInPlace, UpdateAddingFiveKeys_ChangesFiveLinesOfTheTable) {
    Repository repo;
    const std::vector<int> missing = {0, 10, 500, 1234, 1999};
    repo.Commit("fr.txt", Table(missing, "Texte"), "French");
    repo.Commit("en.txt", Table({}, "Text"), "English");
    const ProcessResult r =
        repo.Resmerge({"update", "--source", "en.txt", "fr.txt", "-o", "fr.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(NumStat(repo), "5\t0\tfr.txt\n");
    // Each where the source has it: after the record before it there, or
    // at the start, above the comment of the first record.
    const std::string updated = repo.Read("fr.txt");
    EXPECT_EQ(updated.substr(0, 37), "\nKEY0#Text 0#\n/ part 0\nKEY1#Texte 1#\n");
    EXPECT_THAT(updated, HasSubstr("KEY9#Texte 9#\nKEY10#Text 10#\nKEY11#"));
    EXPECT_THAT(updated, HasSubstr("KEY1998#Texte 1998#\nKEY1999#Text 1999#\n"));
}

TEST(EditInPlace, ImportOfATranslationBack_ChangesOnlyTheValuesThatChanged) {
    for (const std::string format : {"po", "xliff"}) {
        Repository repo;
        // CR LF this time, and two records on one line.
        std::string table = std::regex_replace(Table({7}, "Texte"), std::regex("\n"), "\r\n");
        table += "LAST#a# ONE#b#\r\n";
        repo.Commit("fr.txt", table, "French");
        repo.Commit("en.txt", Table({}, "Text"), "English");
        const std::string exchange = "fr." + format;
        const ProcessResult exported =
            repo.Resmerge({format, "export", "--source", "en.txt", "fr.txt", "-o", exchange});
        ASSERT_EQ(exported.status, 0) << exported.err.substr(0, 500);
        // The translator changes two texts, and translates the key that was
        // missing.
        std::string text = repo.Read(exchange);
        for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
                 {"Texte 12", "Douze"}, {"Texte 1500", "Mille cinq cents"}}) {
            const std::size_t at = text.find(from + (format == "po" ? "\"" : "<"));
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        }
        const std::string untranslated7 =
            format == "po" ? "msgid \"Text 7\"\nmsgstr \"\"" : "<source>Text 7</source>\n";
        const std::size_t at = text.find(untranslated7);
        ASSERT_NE(at, std::string::npos);
        if (format == "po")
            text.replace(at, untranslated7.size(), "msgid \"Text 7\"\nmsgstr \"Sept\"");
        else
            text.insert(at + untranslated7.size(), "        <target>Sept</target>\n");
        if (format == "xliff") {
            const std::size_t state = text.rfind("state=\"initial\"", at);
            ASSERT_NE(state, std::string::npos);
            text.replace(state, 15, "state=\"translated\"");
        }
        resmerge_test::WriteBytes(repo.Path() / exchange, text);

        const ProcessResult r = repo.Resmerge({format, "import", exchange, "-o", "fr.txt"});
        ASSERT_EQ(r.status, 0) << format << ": " << r.err;
        EXPECT_EQ(NumStat(repo), "3\t2\tfr.txt\n") << format;
        const std::string imported = repo.Read("fr.txt");
        EXPECT_THAT(imported, HasSubstr("KEY6#Texte 6#\r\nKEY7#Sept#\r\nKEY8#")) << format;
        EXPECT_THAT(imported, HasSubstr("\r\nKEY12#Douze#\r\n")) << format;
        EXPECT_THAT(imported, HasSubstr("\r\nLAST#a# ONE#b#\r\n")) << format;
    }
}

} // namespace

namespace {

// One table of awkward translations, each given in turn through both
// formats: each is refused or taken alike, with the same words.
TEST(EditInPlace, PoAndXliffImportsAgreeOnEveryAwkwardValue) {
    Repository repo;
    repo.Commit("en.txt", "A#Hello#\r\nB#Bye#\r\n", "English");
    repo.Commit("fr.txt", "A#Bonjour#\r\nB#@@B@@#\r\n", "French");
    for (const std::string format : {"po", "xliff"})
        ASSERT_EQ(
            repo.Resmerge({format, "export", "--source", "en.txt", "fr.txt", "-o", "fr." + format})
                .status,
            0);
    const std::string po = repo.Read("fr.po"), xliff = repo.Read("fr.xliff");
    const struct {
        const char* name;
        std::string inPo, inXliff; // the translation as each format writes it
        int status;                // refused (1) or taken (0)
    } cases[] = {
        {"a leading blank", " lead", " lead", 1},
        {"a leading tab", "\\tlead", "&#9;lead", 1},
        {"a leading line break", "\\nlead", "&#10;lead", 1},
        {"a CR", "a\\rb", "a&#13;b", 1},
        {"a \"#\"", "a#b", "a#b", 1},
        {"a letter the code page lacks", "\xe4\xb8\x80", "\xe4\xb8\x80", 1},
        {"a trailing blank", "end ", "end ", 0},
        {"two lines", "one\\ntwo", "one&#10;two", 0},
        {"a letter the code page has", "caf\xc3\xa9", "caf\xc3\xa9", 0},
    };
    // What a run says, without the FILE:LINE of the format it read.
    const auto said = [](std::string err) {
        err = std::regex_replace(err, std::regex("fr\\.(po|xliff)(:[0-9]+)?: "), "FILE: ");
        return err;
    };
    for (const auto& c : cases) {
        std::string results[2], findings[2];
        int statuses[2] = {};
        for (int f = 0; f < 2; ++f) {
            const std::string format = f == 0 ? "po" : "xliff";
            std::string text = f == 0 ? po : xliff;
            const std::size_t at = text.find("@@B@@");
            ASSERT_NE(at, std::string::npos);
            text.replace(at, 5, f == 0 ? c.inPo : c.inXliff);
            resmerge_test::WriteBytes(repo.Path() / ("in." + format), text);
            std::filesystem::remove(repo.Path() / "out.txt");
            // Into a table in a code page: the texts are UTF-8 in both files.
            const ProcessResult r = repo.Resmerge(
                {format, "import", "--encoding", "windows-1252", "in." + format, "-o", "out.txt"});
            statuses[f] = r.status;
            findings[f] = said(std::regex_replace(r.err, std::regex("in\\."), "fr."));
            results[f] = r.status == 0 ? repo.Read("out.txt") : "";
        }
        EXPECT_EQ(statuses[0], c.status) << c.name << ": " << findings[0];
        EXPECT_EQ(statuses[1], c.status) << c.name << ": " << findings[1];
        EXPECT_EQ(findings[0], findings[1]) << c.name;
        EXPECT_EQ(results[0], results[1]) << c.name;
    }
}

} // namespace

namespace {

TEST(EditInPlace, MergeKeepsBasesLayoutOnlyWhenAsked) {
    Repository repo;
    const std::string base = "/ menu\n\nOPEN#Ouvrir#\nSAVE#Enregistrer#   / short\n";
    repo.Commit("base.txt", base, "base");
    resmerge_test::WriteBytes(repo.Path() / "more.txt", "SAVE#Sauver#\r\nQUIT#Quitter#\r\n");
    ProcessResult r = repo.Resmerge({"merge", "--keep-layout", "base.txt", "more.txt", "-o", "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, base + "QUIT#Quitter#\n");
    r = repo.Resmerge({"merge", "base.txt", "more.txt", "-o", "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "OPEN#Ouvrir#\r\nSAVE#Enregistrer#\r\nQUIT#Quitter#\r\n");
}

} // namespace
