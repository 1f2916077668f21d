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

// What status, update and the po commands share: the source tables a
// translated table is measured against.
struct SourceOptions {
    std::string source;         // --source
    std::string previousSource; // --previous-source; empty for none
};

struct StatusOptions {
    std::string source;
    std::vector<std::string> tables;
    bool json = false;
    bool failOnMissing = false;
    Verbosity verbosity = Verbosity::Normal;
};

struct UpdateOptions {
    SourceOptions sources;
    std::string table;
    std::string output; // "-" for standard output
    bool resetChanged = false;
    bool dropObsolete = false;
    bool allowFull = false;
    bool dryRun = false;
    Verbosity verbosity = Verbosity::Normal;
};

struct PoExportOptions {
    SourceOptions sources;
    std::string table;
    std::string output;   // "-" for standard output
    std::string language; // empty: from the table's name
    std::string encoding; // empty: the table's
    bool dryRun = false;
    Verbosity verbosity = Verbosity::Normal;
};

struct PoImportOptions {
    std::string po;
    std::string output; // "-" for standard output
    bool dropObsolete = false;
    bool allowFull = false;
    bool dryRun = false;
    Verbosity verbosity = Verbosity::Normal;
};

int Merge(const MergeOptions& options);
int Check(const CheckOptions& options);
int Diff(const DiffOptions& options);
int Status(const StatusOptions& options);
int Update(const UpdateOptions& options);
int PoExport(const PoExportOptions& options);
int PoImport(const PoImportOptions& options);

} // namespace resmerge
