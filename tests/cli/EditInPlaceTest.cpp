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
