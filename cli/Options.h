#pragma once

#include <string>
#include <vector>

namespace resmerge {

enum class Verbosity { Quiet, Normal, Verbose };

constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

struct MergeOptions {
    std::vector<std::string> inputs; // BASE, then each MORE
    std::string output;              // "-" for standard output
    bool allowFull = false;
    bool dryRun = false;
    bool failOnConflict = false;
    bool log = false;
    Verbosity verbosity = Verbosity::Normal;
};

struct CheckOptions {
    std::vector<std::string> files;
    bool json = false;
    Verbosity verbosity = Verbosity::Normal;
};

struct DiffOptions {
    std::string a;
    std::string b;
};

int Merge(const MergeOptions& options);
int Check(const CheckOptions& options);
int Diff(const DiffOptions& options);

} // namespace resmerge
