// Our printf and braces checks beside translate-toolkit's pofilter, on the
// pairs of the checks' table: the pairs become a source and a translated
// table, po export makes the PO file pofilter reads, and the verdicts of
// both are compared row by row. Where they differ, the row must say why
// ours does (PairCase::pofilter); a row that says so and agrees fails too,
// so the list stays true.

#include "tests/checks/PairCases.h"
#include "tests/cli/RunResmerge.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace {

using Verdicts = std::set<std::pair<std::string, std::string>>; // key, check

// What pofilter found: "# (pofilter) printf: ..." comments above a unit
// whose msgctxt is the key.
Verdicts ReadPofilter(const std::string& po) {
    Verdicts verdicts;
    std::istringstream lines(po);
    std::vector<std::string> pending;
    for (std::string line; std::getline(lines, line);) {
        constexpr std::string_view Tag = "# (pofilter) ";
        if (line.starts_with(Tag)) {
            const std::string rest = line.substr(Tag.size());
            const std::string test = rest.substr(0, rest.find(':'));
            pending.push_back(test == "pythonbraceformat" ? "braces" : test);
        } else if (line.starts_with("msgctxt \"")) {
            const std::string key = line.substr(9, line.size() - 10);
            for (const std::string& test : pending)
                verdicts.insert({key, test});
            pending.clear();
        } else if (line.empty()) {
            pending.clear();
        }
    }
    return verdicts;
}

TEST(PofilterDifferential, EveryDisagreementIsListedWithItsReason) {
    const char* pofilter = std::getenv("RESMERGE_POFILTER");
    ASSERT_TRUE(pofilter != nullptr && *pofilter != '\0')
        << "pofilter (Debian's translate-toolkit) is not installed";
    testing_support::TempDir dir;
    std::string source, translation;
    for (const check_cases::PairCase& c : check_cases::Pairs) {
        source += std::string(c.name) + "#" + c.source + "#\r\n";
        translation += std::string(c.name) + "#" + c.translation + "#\r\n";
    }
    testing_support::WriteBytes(dir / "en.txt", source);
    testing_support::WriteBytes(dir / "fr.txt", translation);

    const auto exported = resmerge_test::Run(
        {"po", "export", "--source", "en.txt", "fr.txt", "-o", "fr.po"}, dir.Path());
    ASSERT_EQ(exported.status, 0) << exported.err;
    const auto filtered = testing_support::RunProcess(
        pofilter, {"--progress=none", "-t", "printf", "-t", "pythonbraceformat",
                   (dir / "fr.po").string(), (dir / "found.po").string()});
    ASSERT_EQ(filtered.status, 0) << filtered.err;
    const Verdicts theirs = ReadPofilter(testing_support::ReadBytes(dir / "found.po"));

    const auto checked =
        resmerge_test::Run({"check", "--source", "en.txt", "--checks", "printf,printf-added,braces",
                            "--format", "json", "fr.txt"},
                           dir.Path());
    ASSERT_NE(checked.status, 2) << checked.err;
    const nlohmann::json doc = nlohmann::json::parse(checked.out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << checked.out;
    Verdicts ours;
    // pofilter's printf test also takes conversions added to a text
    // without any, which we tell apart as printf-added.
    for (const nlohmann::json& f : doc["files"][0]["findings"]) {
        const std::string kind = f["kind"].get<std::string>();
        ours.insert({f["key"].get<std::string>(), kind == "printf-added" ? "printf" : kind});
    }

    std::size_t disagreements = 0;
    for (const check_cases::PairCase& c : check_cases::Pairs) {
        bool differs = false;
        for (const std::string check : {"printf", "braces"}) {
            const bool a = ours.contains({c.name, check}), b = theirs.contains({c.name, check});
            if (a == b)
                continue;
            differs = true;
            ++disagreements;
            const std::string what = std::string(c.name) + ": " + check + ": ours " +
                                     (a ? "finds" : "is silent") + ", pofilter " +
                                     (b ? "finds" : "is silent");
            EXPECT_TRUE(c.pofilter != nullptr) << what << " — not listed with a reason";
            EXPECT_TRUE(c.check == nullptr || c.check == check)
                << what << " — on a row of " << c.check;
        }
        EXPECT_TRUE(differs || c.pofilter == nullptr)
            << c.name << " is listed as a disagreement, but pofilter agrees";
    }
    // The table was run at all, and both sides found something.
    EXPECT_GT(ours.size(), 10u);
    EXPECT_GT(theirs.size(), 10u);
    RecordProperty("disagreements", static_cast<int>(disagreements));
}

} // namespace
