// status and update through the real executable: a translated table measured
// against its source table and brought up to a new one; and file names that
// try to forge a finding line, in every command.

#include "tests/cli/RunResmerge.h"
#include "tests/support/ScopedLocale.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using ::testing::HasSubstr;
using ::testing::Not;
using testing_support::ReadBytes;
using testing_support::ScopedLocale;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

namespace fs = std::filesystem;
using resmerge_test::Result;

class Translation : public resmerge_test::InFolder {};

// A source table and its French translation: one key translated, one left
// as the source has it, one the source gained (NEW), one it dropped (OLD),
// and a key the translation holds twice (only the first counts).
const std::string Source = "HELLO#Hello#\r\nBYE#Goodbye#\r\nNEW#New#\r\nYES#Yes#\r\n";
const std::string French =
    "HELLO#Bonjour#\r\nBYE#Goodbye#\r\nOLD#Vieux#\r\nYES#Oui#\r\nYES#Si#\r\n";

TEST_F(Translation, Status_CountsEachTableAndListsEachKeyWhereItStands) {
    File("en.txt", Source);
    File("fr.txt", French);
    File("de.txt", Source);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
    };
    const std::string frLine = "fr.txt: 2 translated messages, 1 untranslated message, "
                               "1 missing message, 1 obsolete message.\n";
    const std::string deLine = "de.txt: 0 translated messages, 4 untranslated messages, "
                               "0 missing messages, 0 obsolete messages.\n";
    const std::vector<Case> cases = {
        {{"status", "--source", "en.txt", "fr.txt", "de.txt"}, 0, frLine + deLine},
        {{"status", "-v", "--source", "en.txt", "fr.txt"},
         0,
         "fr.txt:1: translated: HELLO\nfr.txt:2: untranslated: BYE\nen.txt:3: missing in fr.txt: "
         "NEW\nfr.txt:3: obsolete: OLD\nfr.txt:4: translated: YES\n" +
             frLine},
        {{"status", "--fail-on-missing", "--source", "en.txt", "de.txt"}, 0, deLine},
        {{"status", "--fail-on-missing", "--source", "en.txt", "de.txt", "fr.txt"},
         1,
         deLine + frLine},
        {{"status", "--source", "en.txt", "fr.txt", "gone.txt"}, 1, frLine},
        {{"status", "fr.txt"}, 2, ""},
    };
    for (const Case& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[1] << " " << r.err;
        EXPECT_EQ(r.out, c.out) << c.args[1];
    }
}

TEST_F(Translation, StatusJson_GivesOneObjectPerTable) {
    File("en.txt", Source);
    File("fr.txt", French);
    const Result r = Run({"status", "--json", "--source", "en.txt", "fr.txt", "en.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json doc = nlohmann::json::parse(r.out);
    ASSERT_EQ(doc.size(), 2u);
    EXPECT_EQ(doc[0], nlohmann::json::parse(R"({"file": "fr.txt", "translated": 2,
        "untranslated": 1, "missing": 1, "obsolete": 1})"));
    EXPECT_EQ(doc[1]["untranslated"], 4);
    EXPECT_EQ(doc[1]["translated"], 0);
}

// Records KEY<from>..KEY<to - 1>, each with its key as its value.
std::string Records(const std::string& prefix, int from, int to) {
    std::string bytes;
    for (int i = from; i < to; ++i)
        bytes += prefix + std::to_string(i) + "#" + prefix + std::to_string(i) + "#\r\n";
    return bytes;
}

TEST_F(Translation, Update_KeepsTheTableAddsWhatTheSourceGainedAndNamesTheRest) {
    // The old source had "Hi" for HELLO and "Good-bye" for BYE; both changed.
    // It had NEW too, with a text that both of the source's records differ from.
    File("old.txt", "HELLO#Hi#\r\nBYE#Good-bye#\r\nYES#Yes#\r\nOLD#Old#\r\nNEW#Old new#\r\n");
    // The source repeats NEW: its first record wins, as in a merge, and the
    // second is no change of the source.
    File("en.txt", Source + "NEW#Again#\r\nLAST#Last\nline#\r\n");
    File("fr.txt", French);
    // A full table: 100 keys the source dropped among 9,900 it kept, and a
    // source with 50 keys more. Dropping the obsolete ones makes room for all.
    File("full.txt", Records("OLD", 0, 100) + Records("KEY", 0, 9'900));
    File("en-full.txt", Records("KEY", 0, 9'950));
    struct Case {
        std::vector<std::string> options;
        std::string out; // empty: not written
        std::vector<std::string> told;
        std::string table = "fr.txt";
        std::string source = "en.txt";
        int status = 0;
    };
    // The keys the source gained come in where it has them: NEW after BYE,
    // LAST after YES (after the record of it that counts, the first).
    const auto updated = [](const std::string& hello, bool old) {
        return "HELLO#" + hello + "#\r\nBYE#Goodbye#\r\nNEW#New#\r\n" +
               (old ? "OLD#Vieux#\r\n" : "") + "YES#Oui#\r\nLAST#Last\r\nline#\r\nYES#Si#\r\n";
    };
    const std::vector<Case> cases = {
        {{},
         updated("Bonjour", true),
         {"fr.txt:3: obsolete: OLD\n", ": 2 new, 0 changed, 1 obsolete, 4 unchanged"}},
        {{"--drop-obsolete"},
         updated("Bonjour", false),
         {"fr.txt:3: obsolete, left out: OLD\n", "2 new, 0 changed, 1 obsolete, 4 unchanged"}},
        {{"--previous-source", "old.txt"},
         updated("Bonjour", true),
         {"en.txt:1: source changed: HELLO\nen.txt:2: source changed: BYE\n",
          "2 new, 2 changed, 1 obsolete, 2 unchanged"}},
        {{"--previous-source", "old.txt", "--reset-changed"},
         updated("Hello", true),
         {"2 new, 2 changed, 1 obsolete, 2 unchanged"}},
        {{"--drop-obsolete"},
         Records("KEY", 0, 9'950),
         {"full.txt:100: obsolete, left out: OLD99\n",
          "50 new, 0 changed, 100 obsolete, 9900 unchanged"},
         "full.txt",
         "en-full.txt"},
        {{"--drop-obsolete", "-v"},
         Records("KEY", 0, 9'950),
         {"+ KEY9900\n", "+ KEY9949\n", "50 new, 0 changed, 100 obsolete, 9900 unchanged"},
         "full.txt",
         "en-full.txt"},
        // Without dropping them, the obsolete keys hold their slots.
        {{},
         "",
         {"50 records were not stored: the table holds at most 10000 entries"},
         "full.txt",
         "en-full.txt",
         1},
        {{"--allow-full"},
         Records("OLD", 0, 100) + Records("KEY", 0, 9'900),
         {"0 new, 0 changed, 100 obsolete, 9900 unchanged",
          "50 records were not stored: the table holds at most 10000 entries"},
         "full.txt",
         "en-full.txt"},
    };
    for (const Case& c : cases) {
        fs::remove(dir / "out.txt");
        std::vector<std::string> args = {"update", "--source", c.source, c.table, "-o", "out.txt"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Result r = Run(args);
        const std::string shown = c.table + (c.options.empty() ? "" : " " + c.options.back());
        ASSERT_EQ(r.status, c.status) << shown << r.err;
        if (c.out.empty())
            EXPECT_FALSE(fs::exists(dir / "out.txt")) << shown;
        else
            EXPECT_EQ(ReadBytes(dir / "out.txt"), c.out) << shown;
        for (const std::string& line : c.told)
            EXPECT_THAT(r.err, HasSubstr(line)) << shown;
        EXPECT_THAT(r.err, Not(HasSubstr("source changed: NEW"))) << shown;
    }
}

TEST_F(Translation, Update_WritesLikeMerge_ToStandardOutputInADryRunOrOverTheTable) {
    File("en.txt", Source);
    File("fr.txt", French);
    const std::string updated =
        "HELLO#Bonjour#\r\nBYE#Goodbye#\r\nNEW#New#\r\nOLD#Vieux#\r\nYES#Oui#\r\nYES#Si#\r\n";

    const Result toStdout = Run({"update", "-q", "--source", "en.txt", "fr.txt", "-o", "-"});
    EXPECT_EQ(toStdout.status, 0);
    EXPECT_EQ(toStdout.out, updated);
    EXPECT_EQ(toStdout.err, "");

    const Result dry = Run({"update", "-n", "--source", "en.txt", "fr.txt", "-o", "fr.txt"});
    EXPECT_EQ(dry.status, 0);
    EXPECT_EQ(ReadBytes(dir / "fr.txt"), French);

    const Result inPlace = Run({"update", "--source", "en.txt", "fr.txt", "-o", "fr.txt"});
    EXPECT_EQ(inPlace.status, 0) << inPlace.err;
    EXPECT_EQ(ReadBytes(dir / "fr.txt"), updated);

    // What the command line cannot mean is refused before anything is read.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"update", "--source", "en.txt", "--reset-changed", "fr.txt", "-o", "x.txt"},
             {"update", "fr.txt", "-o", "x.txt"},
             {"update", "--source", "en.txt", "fr.txt"},
             {"update", "--source", "-", "-", "-o", "x.txt"}}) {
        const Result r = Run(args);
        EXPECT_EQ(r.status, 2) << args[1];
        EXPECT_FALSE(fs::exists(dir / "x.txt"));
    }
    // An input that cannot be read leaves OUT as it was.
    const Result missing = Run({"update", "--source", "nothing.txt", "fr.txt", "-o", "fr.txt"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(ReadBytes(dir / "fr.txt"), updated);
}

// The text update takes from the source keeps its bytes, as a merge in the
// window does: a source in another encoding than the table's leaves a table
// of two, and update says so as the window's log does. ASCII is the same in
// both, and a source that gives nothing leaves the table as it was.
TEST_F(Translation, Update_SourceInAnotherEncoding_IsToldUnlessNothingOfItsTextComesIn) {
    const ScopedLocale locale("ru_RU.UTF-8");
    const std::string legacy = "HELLO#\xcf\xf0\xe8\xe2\xe5\xf2#\r\n";             // Windows-1251
    const std::string utf8 = "HELLO#Hello#\r\nNEW#\xd0\x9d\xd0\xbe\xd0\xb2#\r\n"; // UTF-8
    const std::string warning =
        "resmerge: en.txt: warning: in UTF-8, the table in Windows-1251: "
        "the text taken from it keeps its bytes, and the table mixes both\n";
    struct Case {
        const char* name;
        std::string table, source;
        std::vector<std::string> options;
        bool told;
    };
    const Case cases[] = {
        {"a UTF-8 source of a legacy table", legacy, utf8, {}, true},
        {"the same, quiet", legacy, utf8, {"-q"}, false},
        {"a legacy source of a UTF-8 table",
         "HELLO#\xd0\x9f#\r\n",
         "HELLO#\xcf#\r\nNEW#\xcd\xee\xe2#\r\n",
         {},
         true},
        {"an ASCII source", legacy, "HELLO#Hello#\r\nNEW#New#\r\n", {}, false},
        {"an ASCII table", "HELLO#Bonjour#\r\n", utf8, {}, false},
        {"both UTF-8", "HELLO#\xd0\x9f#\r\n", utf8, {}, false},
        {"a source that adds nothing", legacy + "NEW#x#\r\n", utf8, {}, false},
    };
    for (const Case& c : cases) {
        File("fr.txt", c.table);
        File("en.txt", c.source);
        std::vector<std::string> args = {"update", "--source", "en.txt", "fr.txt", "-o", "out.txt"};
        args.insert(args.begin() + 1, c.options.begin(), c.options.end());
        const Result r = Run(args);
        ASSERT_EQ(r.status, 0) << c.name << r.err;
        const bool told = r.err.find(": warning: in ") != std::string::npos;
        EXPECT_EQ(told, c.told) << c.name << r.err;
        if (c.told && c.table == legacy) {
            EXPECT_THAT(r.err, HasSubstr(warning)) << c.name;
        }
        // Either way the bytes are kept as they are.
        EXPECT_THAT(ReadBytes(dir / "out.txt"), ::testing::StartsWith(c.table)) << c.name;
    }
}

// A name holding a newline and "NAME:LINE: " would print a line that a
// reader of findings takes for one of its own.
TEST_F(Translation, HostileFileName_CannotForgeAFindingLine_AndJsonGivesItsBytesBack) {
    const std::string hostile = "x:1: fake\nfr.txt";
    File(hostile, "A#1#\r\nA#2#\r\n");
    File("en.txt", "A#1#\r\nB#2#\r\n");
    const std::string shown = "x\\x3A1\\x3A fake\\x0Afr.txt";
    const std::vector<std::vector<std::string>> commands = {
        {"check", hostile},
        {"diff", hostile, "en.txt"},
        {"merge", "en.txt", hostile, "-o", "-"},
        {"status", "-v", "--source", "en.txt", hostile},
        {"update", "--source", "en.txt", hostile, "-o", "-"},
        {"merge", "en.txt", hostile, "-o", hostile + "/no"},
    };
    for (const auto& args : commands) {
        const Result r = Run(args);
        EXPECT_EQ(r.out.find(hostile), std::string::npos) << args[0];
        EXPECT_EQ(r.err.find(hostile), std::string::npos) << args[0];
        EXPECT_EQ((r.out + r.err).find("x:1:"), std::string::npos) << args[0];
        EXPECT_THAT(r.out + r.err, HasSubstr(shown)) << args[0];
    }
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"check", "--json", hostile}, {"status", "--json", "--source", "en.txt", hostile}}) {
        const Result r = Run(args);
        const nlohmann::json doc = nlohmann::json::parse(r.out);
        const nlohmann::json& first = doc.is_array() ? doc[0] : doc["files"][0];
        EXPECT_EQ(first["file"], "x:1: fake\\x0Afr.txt") << args[0];
    }
}

TEST_F(Translation, CheckOfAPipe_FindsWhatItFindsInTheFile) {
    const std::string table = "A#1#\r\nB#2#\r\nA#3#\r\n\x1A"
                              "C#4#\r\n";
    File("t.txt", table);
    testing_support::ProcessOptions piped;
    piped.input = table;
    const Result fromPipe = resmerge_test::Run({"check", "-"}, dir.Path(), piped);
    const Result fromFile = Run({"check", "t.txt"});
    EXPECT_EQ(fromPipe.status, 1);
    EXPECT_EQ(fromPipe.out,
              "-:3: duplicate key A, first at line 1\n"
              "-:4: a Ctrl-Z ends the input here: the bytes after it are never read\n");
    std::string fileOut = fromFile.out;
    for (std::size_t at; (at = fileOut.find("t.txt")) != std::string::npos;)
        fileOut.replace(at, 5, "-");
    EXPECT_EQ(fromPipe.out, fileOut);
}

} // namespace
