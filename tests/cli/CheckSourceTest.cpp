// check --source and the forms CI reads: each check through the real
// program, the ignore comment, the exit status as a gate, and the text,
// JSON and GitHub forms of the same findings.

#include "tests/cli/RunResmerge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

using resmerge_test::Result;

// One record for each check that compares with the source, each broken in
// the translation, and one that is fine.
constexpr const char* Source = "FMT#%d of %s#\r\n"
                               "NAMED#{0} of {count}#\r\n"
                               "TWO#one\ntwo#\r\n"
                               "LABEL#Name: #\r\n"
                               "MENU#&File#\r\n"
                               "SAME#Open the file#\r\n"
                               "GONE#Close#\r\n"
                               "FINE#%1$s and %2$s#\r\n";
// FMT swaps its two conversions without numbering them, so both positions change type. FINE swaps
// them too but names its arguments, so each keeps its type and nothing is reported. SAME repeats
// the source, and GONE is empty.
constexpr const char* Translation = "FMT#%s sur %d#\r\n"
                                    "NAMED#{0} sur {nombre}#\r\n"
                                    "TWO#un deux#\r\n"
                                    "LABEL#Nom :#\r\n"
                                    "MENU#Fichier#\r\n"
                                    "SAME#Open the file#\r\n"
                                    "GONE##\r\n"
                                    "FINE#%2$s et %1$s#\r\n";

class CheckSource : public resmerge_test::InFolder {
protected:
    // Runs before each test, so a test that needs other tables writes en.txt or fr.txt again under
    // the same name.
    void SetUp() override {
        File("en.txt", Source);
        File("fr.txt", Translation);
    }
};

TEST_F(CheckSource, EachCheckReportsItsLineLevelAndId) {
    const Result r = Run({"check", "--source", "en.txt", "fr.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    // A check gives one finding for each record, however many differences it sees: they are joined
    // with a semicolon. The exact text is compared, so any change of wording has to be made here
    // too.
    EXPECT_EQ(r.out, "fr.txt:1: error[printf]: FMT: %d in the source is %s here; %s in the source "
                     "is %d here\n"
                     "fr.txt:2: error[braces]: NAMED: {count} in the source is missing here; "
                     "{nombre} here is not in the source\n"
                     "fr.txt:3: warning[newlines]: TWO: 1 line break in the source, 0 here\n"
                     "fr.txt:4: warning[whitespace]: LABEL: the source ends with \" \", this "
                     "with \"\"\n"
                     "fr.txt:5: warning[accelerator]: MENU: 1 accelerator & in the source, 0 "
                     "here\n");

    // The list given to --checks replaces the default set, so the printf and braces errors of the
    // same table neither show nor count for the status.
    const Result notes =
        Run({"check", "--source", "en.txt", "--checks", "unchanged,empty", "fr.txt"});
    EXPECT_EQ(notes.status, 0) << "notes alone pass";
    EXPECT_EQ(notes.out, "fr.txt:6: note[unchanged]: SAME: the same as the source\n"
                         "fr.txt:7: note[empty]: GONE: empty, the source is not\n");
    // With -q the notes are not printed.
    EXPECT_EQ(
        Run({"-q", "check", "--source", "en.txt", "--checks", "unchanged,empty", "fr.txt"}).out,
        "");
}

// Numbers of any size in a format are read as numbers: a position no call
// reaches is a finding of its line, and the run goes on to the next file.
TEST_F(CheckSource, HugeNumbersInAFormat_AreFindings_AndTheRunGoesOn) {
    // The values aim at the edges of number parsing. Twenty nines do not fit in 64 bits, and
    // 9223372036854775807 is the largest signed 64-bit number, where adding one would overflow. D
    // uses position 0, and E has a conversion where the source has none.
    File("en.txt", "A#%1$s#\r\nB#%0:s#\r\nC#%*1$d#\r\nD#%1$s#\r\nE#Save#\r\n");
    File("fr.txt", "A#%99999999999999999999$s#\r\nB#%9223372036854775807:s#\r\n"
                   "C#%*99999999999999999999$d#\r\nD#%00$s#\r\nE#Enregistrer %d#\r\n");
    File("de.txt", "A#%2$s#\r\n");
    // de.txt comes second on purpose: its finding shows that the huge numbers in fr.txt did not
    // end the run. Status 1 means findings, where trouble would give 2.
    const Result r = Run({"check", "--source", "en.txt", "fr.txt", "de.txt"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "");
    for (const std::string line :
         {"fr.txt:1: error[printf]: A: %99999999999999999999$s here names an argument beyond",
          "fr.txt:2: error[printf]: B: %9223372036854775807:s here names an argument beyond",
          "fr.txt:3: error[printf]: C: *99999999999999999999$ here names an argument beyond",
          "fr.txt:4: error[printf]: D: \"%0\" here is no conversion",
          "fr.txt:5: warning[printf-added]: E: %d here, where the source has no conversion",
          "de.txt:1: error[printf]: A: %1$s in the source is missing here"})
        EXPECT_THAT(r.out, HasSubstr(line));
}

TEST_F(CheckSource, FailOnWidensTheGateToWarningsAndNotes) {
    // Levels rise from note over warning to error, and the status is 1 once a finding reaches the
    // --fail-on level. A null failOn leaves the option out, which acts like error: newlines and
    // accelerator give warnings, so they pass with 0. The markers row gives 0 even at note,
    // because the table has no markers.
    struct Case {
        const char* checks;
        const char* failOn;
        int status;
    } cases[] = {
        {"newlines,accelerator", nullptr, 0},
        {"newlines,accelerator", "warning", 1},
        {"newlines,accelerator", "error", 0},
        {"unchanged", "warning", 0},
        {"unchanged", "note", 1},
        {"printf", nullptr, 1},
        {"default", "note", 1},
        {"markers", "note", 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"check", "--source", "en.txt", "--checks", c.checks};
        if (c.failOn != nullptr)
            args.insert(args.end(), {"--fail-on", c.failOn});
        args.push_back("fr.txt");
        EXPECT_EQ(Run(args).status, c.status) << c.checks << " " << (c.failOn ? c.failOn : "");
    }
}

TEST_F(CheckSource, IgnoreCommentSilencesTheNamedChecksOfTheRecordBelowOnly) {
    File("fr.txt", "/ resmerge: ignore printf\r\n"
                   "FMT#%s sur %d#\r\n"
                   "/ resmerge: ignore braces accelerator\r\n"
                   "/ another comment\r\n"
                   "NAMED#{0} sur {nombre}#\r\n"
                   "/ resmerge: ignore newlines, accelerator\r\n"
                   "MENU#Fichier\nx#\r\n"
                   "LABEL#Nom :#\r\n");
    const Result r = Run({"check", "--source", "en.txt", "fr.txt"});
    EXPECT_EQ(r.out, "fr.txt:5: error[braces]: NAMED: {count} in the source is missing here; "
                     "{nombre} here is not in the source\n"
                     "fr.txt:9: warning[whitespace]: LABEL: the source ends with \" \", this "
                     "with \"\"\n");
    EXPECT_EQ(r.status, 1);
}

// Markers are looked for line by line, so this check needs no source to compare with. The ========
// inside the value of C has eight characters and is left alone.
TEST_F(CheckSource, ConflictMarkersAreErrorsWithOrWithoutSource) {
    File("merged.txt", "A#1#\r\n"
                       "<<<<<<< ours\r\n"
                       "B#2#\r\n"
                       "||||||| base\r\n"
                       "B#0#\r\n"
                       "=======\r\n"
                       "B#3#\r\n"
                       ">>>>>>> theirs\r\n"
                       "C#a value\n========\nunderlined#\r\n");
    const std::string expected =
        "merged.txt:2: error[markers]: a conflict marker of git, left by a merge: <<<<<<< ours\n"
        "merged.txt:4: error[markers]: a conflict marker of git, left by a merge: ||||||| base\n"
        "merged.txt:6: error[markers]: a conflict marker of git, left by a merge: =======\n"
        "merged.txt:8: error[markers]: a conflict marker of git, left by a merge: >>>>>>> theirs\n";
    const Result plain = Run({"check", "merged.txt"});
    EXPECT_EQ(plain.status, 1);
    EXPECT_EQ(plain.out, expected);
    const Result compared =
        Run({"check", "--source", "en.txt", "--checks", "markers", "merged.txt"});
    EXPECT_EQ(compared.out, expected);
    // Markers can be switched off like other checks: a list without them lets the same file pass.
    EXPECT_EQ(Run({"check", "--checks", "printf", "--source", "en.txt", "merged.txt"}).status, 0);

    // A value that holds such a line on purpose is let through by its comment.
    File("help.txt", "/ resmerge: ignore markers\r\nHELP#Title\n=======\nText#\r\nNEXT#x#\r\n");
    const Result ignored = Run({"check", "help.txt"});
    EXPECT_EQ(ignored.status, 0) << ignored.out;
    EXPECT_EQ(ignored.out, "");
}

// Status 2 outranks the 1 for findings, so CI can tell a failed run from a failed check. One
// unreadable table does not stop the others, but without the source there is nothing to compare,
// so nothing is printed.
TEST_F(CheckSource, TroubleExitsWithTwo) {
    const Result noTable = Run({"check", "--source", "en.txt", "missing.txt", "fr.txt"});
    EXPECT_EQ(noTable.status, 2);
    EXPECT_THAT(noTable.err, StartsWith("resmerge: missing.txt: cannot open for reading: "));
    EXPECT_THAT(noTable.out, HasSubstr("fr.txt:1: error[printf]")) << "the other table is checked";
    const Result noSource = Run({"check", "--source", "missing.txt", "fr.txt"});
    EXPECT_EQ(noSource.status, 2);
    EXPECT_EQ(noSource.out, "");
    EXPECT_THAT(noSource.err, StartsWith("resmerge: missing.txt: "));
}

// Covers an unknown format, check or level, two formats at once, checks named without the source
// they need, and options that check takes but status does not. Each is refused before any finding
// is printed, with status 2 and a message on the error stream.
TEST_F(CheckSource, WrongOptionsAreUsageErrors) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"check", "--format", "xml", "fr.txt"},
             {"check", "--json", "--format", "sarif", "fr.txt"},
             {"check", "--checks", "printf,bogus", "--source", "en.txt", "fr.txt"},
             {"check", "--checks", "duplicate-key", "fr.txt"},
             {"check", "--checks", "braces", "fr.txt"},
             {"check", "--fail-on", "fatal", "fr.txt"},
             {"status", "--format", "sarif", "--source", "en.txt", "fr.txt"},
             {"status", "--checks", "printf", "--source", "en.txt", "fr.txt"}}) {
        const Result r = Run(args);
        EXPECT_EQ(r.status, 2) << args[1] << " " << args[2];
        EXPECT_EQ(r.out, "");
        EXPECT_THAT(r.err, StartsWith("resmerge: "));
    }
}

TEST_F(CheckSource, JsonCarriesIdsLevelsAndTheSourceLine) {
    const Result r = Run({"check", "--source", "en.txt", "--format", "json", "fr.txt"});
    EXPECT_EQ(r.status, 1);
    const nlohmann::json doc = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << r.out;
    EXPECT_EQ(doc["source"], "en.txt");
    const nlohmann::json& findings = doc["files"][0]["findings"];
    // The same five findings as in the text form, from the default checks.
    ASSERT_EQ(findings.size(), 5u);
    std::vector<std::string> kinds, severities;
    std::vector<long> lines, sourceLines;
    for (const nlohmann::json& f : findings) {
        kinds.push_back(f["kind"]);
        severities.push_back(f["severity"]);
        lines.push_back(f["line"]);
        sourceLines.push_back(f["source_line"]);
    }
    // The source's value of TWO takes two lines, the translation's one.
    EXPECT_THAT(lines, ::testing::ElementsAre(1, 2, 3, 4, 5));
    EXPECT_THAT(sourceLines, ::testing::ElementsAre(1, 2, 3, 5, 6));
    EXPECT_THAT(
        kinds, ::testing::ElementsAre("printf", "braces", "newlines", "whitespace", "accelerator"));
    EXPECT_THAT(severities,
                ::testing::ElementsAre("error", "error", "warning", "warning", "warning"));
    EXPECT_EQ(findings[1]["key"], "NAMED");
    // Here the message keeps the level and check id in front, as in the text form, although kind
    // and severity hold them too.
    EXPECT_EQ(findings[1]["message"], "error[braces]: NAMED: {count} in the source is missing "
                                      "here; {nombre} here is not in the source");
}

// GITHUB_ACTIONS=true only changes the default form: an explicit --format wins, and the value
// false counts as not being there. In a workflow command % starts an escape, so a literal one is
// written %25 and %d appears as %25d.
TEST_F(CheckSource, GithubActionsGetWorkflowCommandsUnlessAFormatIsGiven) {
    testing_support::ProcessOptions actions;
    actions.set = {"GITHUB_ACTIONS=true"};
    const Result r = Run({"check", "--source", "en.txt", "fr.txt"}, actions);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(
        r.out,
        "::error file=fr.txt,line=1,title=printf::FMT: %25d in the source is %25s here; %25s "
        "in the source is %25d here\n"
        "::error file=fr.txt,line=2,title=braces::NAMED: {count} in the source is missing "
        "here; {nombre} here is not in the source\n"
        "::warning file=fr.txt,line=3,title=newlines::TWO: 1 line break in the source, 0 here\n"
        "::warning file=fr.txt,line=4,title=whitespace::LABEL: the source ends with \" \", "
        "this with \"\"\n"
        "::warning file=fr.txt,line=5,title=accelerator::MENU: 1 accelerator & in the "
        "source, 0 here\n");
    const Result text = Run({"check", "--format", "text", "--source", "en.txt", "fr.txt"}, actions);
    EXPECT_THAT(text.out, StartsWith("fr.txt:1: error[printf]: "));
    actions.set = {"GITHUB_ACTIONS=false"};
    EXPECT_THAT(Run({"check", "--source", "en.txt", "fr.txt"}, actions).out,
                StartsWith("fr.txt:1: "));
}

// Nothing in a key or a name can end a workflow command early or start one
// of its own on a new line.
TEST_F(CheckSource, GithubFormEscapesWhatTheRunnerWouldRead) {
    // The key holds both ways to break out: a ready-made %0A, which the runner would decode to a
    // line break, and a real line break followed by a command.
    File("a,b:c.txt", "K%0A::x\n::error::forged#%d#\r\n");
    File("src.txt", "K%0A::x\n::error::forged#%s#\r\n");
    const Result r = Run({"check", "--format", "github", "--source", "src.txt", "./a,b:c.txt"});
    // The % of %0A becomes %25, so it decodes back to plain text, and the real line break is shown
    // as the four characters \x0A. In the file property the comma and colon are escaped too, since
    // they separate properties there; in the message colons may stay. The leading ./ is dropped
    // from the name.
    EXPECT_EQ(r.out,
              "::error file=a%2Cb%3Ac.txt,line=1,title=printf::K%250A::x\\x0A::error::forged: "
              "%25s in the source is %25d here\n");
}

// A is in both tables, B only in the source and C only in the translation. A missing key has no
// line in fr.txt, so its annotation points to its line in en.txt, while an obsolete one points to
// fr.txt.
TEST_F(CheckSource, StatusGithubAnnotatesMissingAndObsoleteKeys) {
    File("en.txt", "A#a#\r\nB#b#\r\n");
    File("fr.txt", "A#x#\r\nC#c#\r\n");
    const Result r = Run({"status", "--format", "github", "--source", "en.txt", "fr.txt"});
    EXPECT_EQ(r.status, 0);
    // B follows A in the source, so it is told after A's place in the table.
    EXPECT_EQ(r.out, "::warning file=en.txt,line=2,title=missing::missing in fr.txt: B\n"
                     "::notice file=fr.txt,line=2,title=obsolete::obsolete: C\n"
                     "::notice file=fr.txt,title=status::fr.txt: 1 translated message, 0 "
                     "untranslated messages, 1 missing message, 1 obsolete message.\n");
    // The option raises missing keys from warning to error and makes the status 1; without it the
    // same tables pass.
    const Result failing =
        Run({"status", "--format", "github", "--fail-on-missing", "--source", "en.txt", "fr.txt"});
    EXPECT_EQ(failing.status, 1);
    EXPECT_THAT(failing.out,
                HasSubstr("::error file=en.txt,line=2,title=missing::missing in fr.txt: B\n"));
    const Result json = Run({"status", "--format", "json", "--source", "en.txt", "fr.txt"});
    // --json and --format json have to give the same bytes.
    EXPECT_EQ(json.out, Run({"status", "--json", "--source", "en.txt", "fr.txt"}).out);
}

} // namespace
