// check --format sarif, validated against the SARIF 2.1.0 schema (the part
// it writes, in data/) by python3-jsonschema, and read back.

#include "tests/cli/RunResmerge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>

namespace {

using resmerge_test::Result;

// Each test writes its tables into the test's folder, runs the program there and hands its output
// to Violations, which puts the log through an external validator.
class CheckSarif : public resmerge_test::InFolder {
protected:
    // Empty when `document` is valid; else what the validator said.
    std::string Violations(const std::string& document) {
        const char* python = std::getenv("RESMERGE_PYTHON3");
        const char* validator = std::getenv("RESMERGE_SCHEMA_VALIDATOR");
        const char* schema = std::getenv("RESMERGE_SARIF_SCHEMA");
        // A missing setting returns a text instead of skipping, so a test that expects no
        // violations fails and says why.
        if (python == nullptr || *python == '\0' || validator == nullptr || schema == nullptr)
            return "python3 or the schema is not known; run this test through CTest";
        const auto file = File("log.sarif", document);
        const testing_support::ProcessResult r =
            testing_support::RunProcess(python, {validator, schema, file.string()});
        // The validator's exit status alone decides. Its two output streams are only joined to
        // explain a failure.
        return r.status == 0 ? "" : "status " + std::to_string(r.status) + ": " + r.out + r.err;
    }

    // Start lines in the order of the results, so that callers check order and position at once.
    // The log must have parsed and hold a run: operator[] on a const json does not add a missing
    // key.
    static std::vector<long> Lines(const nlohmann::json& log) {
        std::vector<long> lines;
        for (const nlohmann::json& r : log["runs"][0]["results"])
            lines.push_back(r["locations"][0]["physicalLocation"]["region"]["startLine"]);
        return lines;
    }
};

constexpr const char* Source = "HELLO#Hello, %s!#\r\nCOUNT#{0} files#\r\nOPEN#&Open#\r\n";
constexpr const char* Translation = "/ French\r\n"
                                    "HELLO#Bonjour, %d !#\r\n"
                                    "COUNT#fichiers#\r\n"
                                    "<<<<<<< ours\r\n"
                                    "OPEN#&Ouvrir#\r\n";

TEST_F(CheckSarif, ThreeFindingsValidateAndNameTheirLines) {
    File("en.txt", Source);
    File("fr.txt", Translation);
    const Result r = Run({"check", "--source", "en.txt", "--format", "sarif", "fr.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Violations(r.out), "");

    // With exceptions off, broken JSON gives a discarded value, which the assertion below turns
    // into a failure that shows the output.
    const nlohmann::json log = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(log.is_discarded()) << r.out;
    EXPECT_EQ(log["version"], "2.1.0");
    const nlohmann::json& run = log["runs"][0];
    const nlohmann::json& rules = run["tool"]["driver"]["rules"];
    const nlohmann::json& results = run["results"];
    ASSERT_EQ(results.size(), 3u) << r.out;
    EXPECT_THAT(Lines(log), ::testing::ElementsAre(2, 3, 4));
    std::vector<std::string> ids, levels;
    std::set<std::string> prints;
    for (const nlohmann::json& result : results) {
        ids.push_back(result["ruleId"]);
        levels.push_back(result["level"]);
        // A result names its rule twice, by id and by place in the rules array. The two must
        // agree, or a reader that follows the index shows the wrong rule.
        EXPECT_EQ(rules[result["ruleIndex"].get<std::size_t>()]["id"], result["ruleId"]);
        const nlohmann::json& where =
            result["locations"][0]["physicalLocation"]["artifactLocation"];
        EXPECT_EQ(where["uri"], "fr.txt");
        EXPECT_EQ(where["uriBaseId"], "SRCROOT");
        // A set keeps equal fingerprints once, so the size of 3 checked below means that no two
        // findings share one.
        prints.insert(result["partialFingerprints"]["resmergeFinding/v1"].get<std::string>());
    }
    EXPECT_THAT(ids, ::testing::ElementsAre("printf", "braces", "markers"));
    EXPECT_THAT(levels, ::testing::ElementsAre("error", "error", "error"));
    EXPECT_EQ(prints.size(), 3u);
    // The text carries neither level nor check id, since SARIF has fields for both.
    EXPECT_EQ(results[0]["message"]["text"], "HELLO: %s in the source is %d here");
    std::set<std::string> ruleIds;
    for (const nlohmann::json& rule : rules)
        ruleIds.insert(rule["id"].get<std::string>());
    // The rules are listed whether or not they found anything: only three of these nine have a
    // result in this run.
    for (const char* id : {"printf", "braces", "newlines", "whitespace", "accelerator", "markers",
                           "unchanged", "empty", "duplicate-key"})
        EXPECT_TRUE(ruleIds.contains(id)) << id;
    // Findings make the exit status 1, yet the run itself succeeded. Only trouble such as a table
    // that cannot be opened makes this false.
    EXPECT_EQ(run["invocations"][0]["executionSuccessful"], true);

    // Lines added above move the findings, not their fingerprints: code
    // scanning takes them for the same findings.
    File("fr.txt", std::string("/ one\r\n/ two\r\n") + Translation);
    const nlohmann::json moved = nlohmann::json::parse(
        Run({"check", "--source", "en.txt", "--format", "sarif", "fr.txt"}).out, nullptr, false);
    // Two lines were put on top, so 2, 3, 4 become 4, 5, 6.
    EXPECT_THAT(Lines(moved), ::testing::ElementsAre(4, 5, 6));
    // Compares the two findings that belong to a key, printf and braces. The third result is the
    // conflict marker, which has no key.
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(moved["runs"][0]["results"][i]["partialFingerprints"],
                  results[i]["partialFingerprints"]);
}

// The validator is no rubber stamp: a log with a level SARIF does not know
// and a misspelt property fails.
TEST_F(CheckSarif, TheValidatorRefusesWhatSarifDoesNotAllow) {
    File("en.txt", Source);
    File("fr.txt", Translation);
    const std::string good =
        Run({"check", "--source", "en.txt", "--format", "sarif", "fr.txt"}).out;
    nlohmann::json log = nlohmann::json::parse(good, nullptr, false);
    ASSERT_FALSE(log.is_discarded());
    // Three separate copies, each spoilt in one place, so that every refusal has a single cause.
    nlohmann::json wrongLevel = log, misspelt = log, noMessage = log;
    wrongLevel["runs"][0]["results"][0]["level"] = "fatal";
    // Replaces the whole region, so the correctly spelt startLine is gone as well.
    misspelt["runs"][0]["results"][0]["locations"][0]["physicalLocation"]["region"] = {
        {"startline", 2}};
    noMessage["runs"][0]["results"][1].erase("message");
    for (const nlohmann::json& bad : {wrongLevel, misspelt, noMessage})
        EXPECT_NE(Violations(bad.dump()), "");
}

// The same table is given under three spellings, and all must come out as one relative URI with
// the space as %20. The folder sub has to exist for the path through it to open.
TEST_F(CheckSarif, NamesAreUrisRelativeToTheWorkingFolder) {
    File("en.txt", Source);
    File("fr fr.txt", Translation);
    std::filesystem::create_directory(dir / "sub");
    const std::string absolute = (dir / "fr fr.txt").string();
    const Result r = Run({"check", "--source", "en.txt", "--format", "sarif", "fr fr.txt",
                          "sub/../fr fr.txt", absolute, "missing.txt"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(Violations(r.out), "");
    const nlohmann::json log = nlohmann::json::parse(r.out, nullptr, false);
    const nlohmann::json& results = log["runs"][0]["results"];
    // Three findings for each of the three spellings. The table that cannot be opened adds no
    // result; it is told as a notification below.
    ASSERT_EQ(results.size(), 9u);
    for (const nlohmann::json& result : results)
        EXPECT_EQ(result["locations"][0]["physicalLocation"]["artifactLocation"]["uri"],
                  "fr%20fr.txt");
    const nlohmann::json& invocation = log["runs"][0]["invocations"][0];
    EXPECT_EQ(invocation["executionSuccessful"], false);
    ASSERT_EQ(invocation["toolExecutionNotifications"].size(), 1u);
    EXPECT_THAT(invocation["toolExecutionNotifications"][0]["message"]["text"].get<std::string>(),
                ::testing::StartsWith("missing.txt: cannot open for reading"));
}

} // namespace
