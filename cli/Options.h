#pragma once

#include <string>
#include <vector>

namespace resmerge {

enum class Verbosity { Quiet, Normal, Verbose };

constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

// What the command line asked for. One field per meaning, shared by every
// command that takes the option: the option table (Interface.cpp) names the
// field each option sets, so a new option is a field and its rows.
struct Options {
    std::string command; // as the table names it: "merge", "po export"
    std::vector<std::string> operands;
    Verbosity verbosity = Verbosity::Normal;
    bool help = false;
    bool version = false;

    std::string output; // -o; "-" for standard output
    bool dryRun = false;
    bool allowFull = false;
    bool failOnConflict = false;
    bool log = false;
    bool keepLayout = false; // merge: OUT is BASE's bytes edited
    bool json = false;
    std::string format; // --format; empty: text, or github under GitHub Actions
    std::string checks; // --checks; empty: the default checks
    std::string failOn; // --fail-on; empty: error

    // The source tables a translated table is measured against.
    std::string source;         // --source
    std::string previousSource; // --previous-source; empty for none
    bool resetChanged = false;
    bool dropObsolete = false;
    bool useFuzzy = false;
    bool failOnMissing = false;
    std::string language;     // empty: from the table's name
    std::string encoding;     // empty: the table's
    std::string xliffVersion; // xliff export --version; empty: 2.0

    // The three-way merges.
    std::vector<std::string> labels; // -L, each time: OURS, BASE, THEIRS
    std::string markerSize;          // empty: git's 7
    bool add = false;                // git-resolve: git add what resolved cleanly

    // suggest: the translation memory.
    std::vector<std::string> memories; // --memory, each time: SRC=TRANS or FILE.po
    std::string minScore;              // --min-score; empty: the default
    std::string best;                  // --best; empty: the default
    bool applyExact = false;
    bool trustExact = false; // po export --memory: the same text's translation taken as one
};

// A command line that asks for something impossible; the command's help is
// pointed to. Thrown by the parser and by a command's own checks of its
// options, before it reads anything.
struct UsageError {
    std::string message;
};

} // namespace resmerge
