// What CI services read of check and status: file names from the
// repository's root, as their real bytes; SARIF that GitHub's rules take
// (Microsoft's SARIF Multitool says so), capped where GitHub stops; and the
// job summary that lists what GitHub's annotations leave out.

#include "tests/cli/RunResmerge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

namespace {

namespace fs = std::filesystem;
using resmerge_test::Result;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* Source = "HELLO#Hello, %s!#\r\nCOUNT#{0} files#\r\nOPEN#&Open#\r\n";
constexpr const char* Translation = "/ French\r\n"
                                    "HELLO#Bonjour, %d !#\r\n"
                                    "COUNT#fichiers#\r\n"
                                    "<<<<<<< ours\r\n"
                                    "OPEN#Ouvrir#\r\n";

// A repository whose tables lie in lang/, where the check runs.
class CiForms : public resmerge_test::InFolder {
protected:
    void SetUp() override {
        const Result init =
            testing_support::RunProcess("/usr/bin/git", {"init", "-q", dir.Path().string()});
        ASSERT_EQ(init.status, 0) << init.err;
        fs::create_directory(dir / "lang");
        File("lang/en.txt", Source);
        File("lang/fr.txt", Translation);
    }
    Result InLang(const std::vector<std::string>& args,
                  testing_support::ProcessOptions options = {}) {
        return resmerge_test::Run(args, dir / "lang", options);
    }
    Result InLangReading(const std::vector<std::string>& args, std::optional<std::string> input) {
        testing_support::ProcessOptions options;
        options.input = std::move(input);
        return InLang(args, options);
    }
    static nlohmann::json Parsed(const Result& r) {
        nlohmann::json log = nlohmann::json::parse(r.out, nullptr, false);
        EXPECT_FALSE(log.is_discarded()) << r.out.substr(0, 2000);
        return log;
    }
};

// GitHub's annotation commands and SARIF both name a file as the
// repository does, with the bytes of its real name: a backslash, a comma
// and an invisible character are the file's, escaped only as each form
// escapes (%2C in a command's property, percent-encoding in a URI).
TEST_F(CiForms, FilesAreNamedFromTheRepositoryRoot_ByTheirRealBytes) {
    const std::vector<std::string> names = {"fr.txt", "a\\b.txt", "zw\xE2\x80\x8Bsp.txt",
                                            "x,y.txt"};
    for (const std::string& name : names)
        File("lang/" + name, Translation);
    std::vector<std::string> args = {"check", "--source", "en.txt", "--format", "github"};
    args.insert(args.end(), names.begin(), names.end());
    const Result github = InLang(args);
    EXPECT_EQ(github.status, 1) << github.err;
    for (const std::string file :
         {"lang/fr.txt", "lang/a\\b.txt", "lang/zw\xE2\x80\x8Bsp.txt", "lang/x%2Cy.txt"})
        EXPECT_THAT(github.out, HasSubstr("::error file=" + file + ",line=2,title=printf::"))
            << file;

    args[4] = "sarif";
    const nlohmann::json log = Parsed(InLang(args));
    std::set<std::string> uris;
    for (const nlohmann::json& result : log["runs"][0]["results"]) {
        const nlohmann::json& artifact =
            result["locations"][0]["physicalLocation"]["artifactLocation"];
        EXPECT_EQ(artifact["uriBaseId"], "SRCROOT");
        uris.insert(artifact["uri"].get<std::string>());
    }
    EXPECT_EQ(uris, (std::set<std::string>{"lang/fr.txt", "lang/a%5Cb.txt",
                                           "lang/zw%E2%80%8Bsp.txt", "lang/x%2Cy.txt"}));
    const std::string root = log["runs"][0]["originalUriBaseIds"]["SRCROOT"]["uri"];
    EXPECT_EQ(root, "file://" + fs::canonical(dir.Path()).string() + "/");

    // GitHub's checkout, where it says so, is the root.
    testing_support::ProcessOptions actions;
    actions.set = {"GITHUB_WORKSPACE=" + (dir / "lang").string()};
    const Result workspace =
        InLang({"check", "--source", "en.txt", "--format", "github", "fr.txt"}, actions);
    EXPECT_THAT(workspace.out, HasSubstr("::error file=fr.txt,line=2,"));
}

TEST_F(CiForms, EveryRuleHasADescriptionAndHelp_AndStandardInputALocation) {
    const Result r =
        InLangReading({"check", "--source", "en.txt", "--format", "sarif", "-"}, Translation);
    ASSERT_EQ(r.status, 1) << r.err;
    const nlohmann::json log = Parsed(r);
    for (const nlohmann::json& rule : log["runs"][0]["tool"]["driver"]["rules"]) {
        const std::string id = rule["id"];
        EXPECT_FALSE(rule["shortDescription"]["text"].get<std::string>().empty()) << id;
        EXPECT_GT(rule["fullDescription"]["text"].get<std::string>().size(),
                  rule["shortDescription"]["text"].get<std::string>().size())
            << id;
        EXPECT_FALSE(rule["help"]["text"].get<std::string>().empty()) << id;
        EXPECT_FALSE(rule["help"]["markdown"].get<std::string>().empty()) << id;
    }
    EXPECT_THAT(log["runs"][0]["tool"]["driver"]["rules"][0]["help"]["markdown"].get<std::string>(),
                HasSubstr("`/ resmerge: ignore printf`"));
    ASSERT_FALSE(log["runs"][0]["results"].empty());
    for (const nlohmann::json& result : log["runs"][0]["results"]) {
        EXPECT_EQ(result["locations"][0]["physicalLocation"]["artifactLocation"]["uri"], "stdin");
        EXPECT_GT(result["locations"][0]["physicalLocation"]["region"]["startLine"], 0);
    }
}

TEST_F(CiForms, ARunOfMoreThanGitHubTakes_KeepsItsFirst25000_AndSaysHowManyWereLeftOut) {
    std::string markers;
    for (int i = 0; i < 25010; ++i)
        markers += "=======\n";
    File("lang/conflicts.txt", markers);
    const nlohmann::json log = Parsed(InLang({"check", "--format", "sarif", "conflicts.txt"}));
    const nlohmann::json& results = log["runs"][0]["results"];
    ASSERT_EQ(results.size(), 25000u);
    EXPECT_EQ(results[24999]["locations"][0]["physicalLocation"]["region"]["startLine"], 25000);
    const nlohmann::json& invocation = log["runs"][0]["invocations"][0];
    EXPECT_EQ(invocation["executionSuccessful"], true);
    ASSERT_EQ(invocation["toolExecutionNotifications"].size(), 1u);
    EXPECT_THAT(invocation["toolExecutionNotifications"][0]["message"]["text"].get<std::string>(),
                HasSubstr("10 more findings left out"));
}

// Microsoft's SARIF Multitool with GitHub's rules, on a realistic run: a
// repository's tables checked from a subfolder, files and standard input.
TEST_F(CiForms, SarifPassesGitHubsRulesInMicrosoftsMultitool) {
    const char* tool = std::getenv("RESMERGE_SARIF_MULTITOOL");
    ASSERT_TRUE(tool != nullptr && fs::exists(tool))
        << "Microsoft's SARIF Multitool is not installed; scripts/test installs it from npm";
    File("lang/de.txt", "/ German\r\nHELLO#Hallo, %s!#\r\nCOUNT#{1} Dateien#\r\nOPEN#&Offnen#\r\n"
                        "OPEN#&Öffnen#\r\n");
    struct Run {
        std::string name;
        std::vector<std::string> args;
        std::optional<std::string> input;
    };
    for (const Run& run :
         {Run{"files",
              {"check", "--source", "en.txt", "--checks", "all", "--format", "sarif", "fr.txt",
               "de.txt", "missing.txt"},
              std::nullopt},
          Run{"stdin", {"check", "--source", "en.txt", "--format", "sarif", "-"}, Translation}}) {
        const Result r = InLangReading(run.args, run.input);
        ASSERT_NE(r.out, "") << run.name << r.err;
        File("run.sarif", r.out);
        fs::remove(dir / "validation.sarif");
        // The file before the options: a list option takes what follows it.
        const Result validation = testing_support::RunProcess(
            tool, {"validate", (dir / "run.sarif").string(), "--rule-kind", "Gh;Sarif", "--level",
                   "Error;Warning", "-o", (dir / "validation.sarif").string()});
        ASSERT_EQ(validation.status, 0) << validation.out << validation.err;
        const nlohmann::json found = nlohmann::json::parse(
            testing_support::ReadBytes(dir / "validation.sarif"), nullptr, false);
        ASSERT_FALSE(found.is_discarded());
        std::string errors;
        std::size_t results = 0;
        for (const nlohmann::json& result : found["runs"][0]["results"]) {
            ++results;
            if (result.value("level", "warning") == "error")
                errors += result.dump() + "\n";
        }
        EXPECT_EQ(errors, "") << run.name;
        // The validator ran its rules: the missing informationUri is a
        // warning of its own it always gives us.
        EXPECT_GT(results, 0u) << run.name;
    }
}

// Under GitHub Actions: the counts of each file, and every finding beyond
// the 10 annotations of each level that GitHub shows, in Markdown that a
// key cannot turn into a link.
TEST_F(CiForms, JobSummaryListsWhatTheAnnotationsLeaveOut) {
    std::string source, table;
    for (int i = 0; i < 12; ++i) {
        source += "K" + std::to_string(i) + "#%d files#\r\n";
        table += "K" + std::to_string(i) + "#%s fichiers#\r\n";
    }
    source += "[x](https://example.com)#Name: #\r\n";
    table += "[x](https://example.com)#Nom :#\r\n";
    File("lang/en.txt", source);
    File("lang/fr.txt", table);
    testing_support::ProcessOptions actions;
    actions.set = {"GITHUB_ACTIONS=true", "GITHUB_STEP_SUMMARY=" + (dir / "summary.md").string()};
    const Result r = InLang({"check", "--source", "en.txt", "fr.txt"}, actions);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_THAT(r.out, HasSubstr("::error file=lang/fr.txt,line=12,"));
    const std::string summary = testing_support::ReadBytes(dir / "summary.md");
    EXPECT_THAT(summary, HasSubstr("| lang/fr\\.txt | 12 | 1 | 0 |\n"));
    EXPECT_THAT(summary, HasSubstr("- lang/fr\\.txt\\:11\\: error\\[printf\\]\\: K10\\:"));
    EXPECT_THAT(summary, HasSubstr("- lang/fr\\.txt\\:12\\: error\\[printf\\]\\: K11\\:"));
    // The warning was annotated; the first ten errors too.
    EXPECT_THAT(summary, Not(HasSubstr("fr\\.txt\\:10\\:")));
    EXPECT_THAT(summary, Not(HasSubstr("](")));
    EXPECT_THAT(summary, Not(HasSubstr("[x]")));

    const Result status = InLang({"status", "--source", "en.txt", "fr.txt"}, actions);
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_THAT(testing_support::ReadBytes(dir / "summary.md"),
                HasSubstr("### resmerge status\n\n| File | Translated | Untranslated | Missing | "
                          "Obsolete |\n| --- | ---: | ---: | ---: | ---: |\n"
                          "| lang/fr\\.txt | 13 | 0 | 0 | 0 |\n"));

    // A summary that cannot be written is told, and the run fails.
    actions.set = {"GITHUB_ACTIONS=true", "GITHUB_STEP_SUMMARY=" + (dir / "no/such.md").string()};
    const Result unwritten = InLang({"status", "--source", "en.txt", "fr.txt"}, actions);
    EXPECT_EQ(unwritten.status, 1);
    EXPECT_THAT(unwritten.err, HasSubstr("the job summary"));
}

} // namespace
