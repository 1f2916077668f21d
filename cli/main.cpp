// resmerge: the window's Load, Load-and-merge and Save for scripts and
// pipelines. Every step is the command the window runs; this file only turns
// a command line into prompts answered in advance and outcomes into exit
// statuses.

#include "commands/Commands.h"
#include "commands/TableCheck.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

// The log of the window, one line per item on standard output.
class PrintedLog : public LineList {
public:
    explicit PrintedLog(bool quiet) : quiet_(quiet) {}
    // A printed line cannot be taken back; the merge's "Merging: " line
    // marks where the window would have started afresh.
    void Clear() override {}
    void AddItem(const std::string& line) override {
        if (quiet_)
            return;
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }

private:
    bool quiet_;
};

class NoLines : public LineList {
public:
    void Clear() override {}
    void AddItem(const std::string&) override {}
};

// The file name from the command line, as if the user had chosen it.
class GivenName : public FileNamePrompt {
public:
    explicit GivenName(std::filesystem::path name) : name_(std::move(name)) {}
    bool Execute() override { return true; }
    std::filesystem::path FileName() const override { return name_; }

private:
    std::filesystem::path name_;
};

void Error(const std::string& file, const std::string& message) {
    // Keeps the order of log lines and errors when both go to one terminal.
    std::fflush(stdout);
    const std::string line = "resmerge: " + file + ": " + message + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

std::string Plural(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string TableFull(int dropped) {
    return Plural(dropped, "record was", "records were") + " not stored: the table holds at most " +
           std::to_string(EntryTable::MaxEntries) + " entries";
}

// Reports a read that did not bring in every record of the file; true when
// the merge may go on.
bool ReadWhole(const commands::Outcome& outcome, bool allowFull, const std::string& consequence) {
    using Status = commands::Outcome::Status;
    if (outcome.status == Status::CannotOpen) {
        Error(outcome.fileName, "cannot open for reading: " + outcome.reason + consequence);
        return false;
    }
    if (outcome.status == Status::ReadFailed) {
        Error(outcome.fileName, "reading failed: " + outcome.reason + consequence);
        return false;
    }
    if (outcome.droppedForRoom > 0) {
        // Said even when allowed: the records left out are not in OUT.
        Error(outcome.fileName, TableFull(outcome.droppedForRoom) + (allowFull ? "" : consequence));
        return allowFull;
    }
    return true;
}

int Merge(const std::vector<std::string>& inputs, const std::string& output, bool allowFull,
          bool quiet) {
    // File names are the argument's bytes, as the system gave them.
    const std::vector<std::string>& names = inputs;

    // A merge whose inputs were not all read, or (unless allowed) one that
    // left records out for want of room, is not the merge that was asked
    // for: OUT keeps what it held.
    const std::string notWritten = "; " + output + " was not written";
    auto table = std::make_unique<EntryTable>();
    PrintedLog log(quiet);
    NoLines keys;
    GivenName base(names.front());
    commands::Clear(*table, keys, log);
    const commands::Outcome loaded = commands::Load(*table, keys, log, base);
    if (!ReadWhole(loaded, allowFull, notWritten))
        return ExitFailed;
    for (std::size_t i = 1; i < names.size(); ++i) {
        GivenName more(names[i]);
        if (!ReadWhole(commands::LoadAndMerge(*table, keys, log, more), allowFull, notWritten))
            return ExitFailed;
    }

    GivenName target(output);
    const commands::Outcome saved = commands::Save(*table, log, target);
    using Status = commands::Outcome::Status;
    switch (saved.status) {
    case Status::CannotOpen:
        Error(saved.fileName, "cannot open for writing: " + saved.reason);
        return ExitFailed;
    case Status::Refused:
        Error(saved.fileName, "not written: " + saved.reason);
        return ExitFailed;
    case Status::WriteFailed:
        Error(saved.fileName, "writing failed: " + saved.reason + "; the file is unchanged");
        return ExitFailed;
    default:
        return ExitOk;
    }
}

void Report(const std::string& file, const std::string& line) {
    std::string text = file + ": " + line + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
}

std::string Entries(const std::vector<int>& positions) {
    std::string text;
    for (int slot : positions)
        text += (text.empty() ? "" : ", ") + std::to_string(slot + 1);
    return text;
}

// Reads each file as Load would and says what a merge or a reader of the
// file would trip over. Positions count stored entries from 1, in file order.
int Check(const std::vector<std::string>& files, bool quiet) {
    bool problem = false;
    auto table = std::make_unique<EntryTable>();
    NoLines keys, log;
    for (const std::string& file : files) {
        GivenName prompt(file);
        commands::Clear(*table, keys, log);
        const commands::Outcome loaded = commands::Load(*table, keys, log, prompt);
        using Status = commands::Outcome::Status;
        if (loaded.status == Status::CannotOpen) {
            Error(file, "cannot open for reading: " + loaded.reason);
            problem = true;
            continue;
        }
        if (loaded.status == Status::ReadFailed) {
            Error(file, "reading failed: " + loaded.reason + "; what follows covers the " +
                            "records read before the failure");
            problem = true;
        }
        const commands::TableReport report = commands::ExamineTable(*table, loaded.droppedForRoom);
        if (!quiet)
            Report(file, Plural(report.stored, "record stored", "records stored"));
        for (const commands::DuplicateKey& duplicate : report.duplicates)
            Report(file, "duplicate key " + duplicate.key + " at entries " +
                             Entries(duplicate.positions));
        if (report.droppedForRoom > 0)
            Report(file, TableFull(report.droppedForRoom));
        for (const auto* lines : {&report.unfaithful.refusals, &report.unfaithful.warnings}) {
            for (const std::string& line : *lines)
                Report(file, "would not read back unchanged if saved: " + line);
        }
        problem = problem || !report.Clean();
    }
    return problem ? ExitFailed : ExitOk;
}

// The format's files are real files: "-" would otherwise be taken for a file
// of that name, where users expect standard input or output.
const CLI::Validator RealFile(
    [](std::string& name) {
        return name == "-" ? std::string("\"-\" is not accepted: give the name of a file")
                           : std::string();
    },
    "", "RealFile");

int Run(int argc, char** argv) {
    CLI::App app("Merges and checks text resource tables (records KEY#value#, \"/\" comment "
                 "lines) the way the Resource Merger window does.",
                 "resmerge");
    app.set_version_flag("--version", std::string(RM_VERSION), "Print the version and exit");
    app.require_subcommand(1);
    app.fallthrough();
    bool quiet = false;
    app.add_flag("-q,--quiet", quiet, "Print only errors");
    app.footer("Exit status: 0 on success, 1 when the work failed or check found a problem, "
               "2 for a wrong command line.");

    std::vector<std::string> inputs;
    std::string output;
    bool allowFull = false;
    CLI::App* merge = app.add_subcommand(
        "merge", "Load BASE, merge in each MORE in order (keys BASE lacks, first record of a key "
                 "wins), save to OUT. Prints the log lines of the window. OUT may be BASE; it is "
                 "replaced only when every input was read whole and, unless --allow-full, every "
                 "record fitted.");
    merge
        ->add_option("FILES", inputs,
                     "BASE [MORE ...]: the table to start from, then the tables to merge in")
        ->required()
        ->type_name("FILE")
        ->check(RealFile);
    merge->add_option("-o,--output", output, "The file to write (OUT)")
        ->required()
        ->type_name("OUT")
        ->check(RealFile);
    merge->add_flag("--allow-full", allowFull,
                    "Write OUT even when records found no room in the table (at most 10000 "
                    "entries); they are counted on standard error");

    std::vector<std::string> files;
    CLI::App* check = app.add_subcommand(
        "check", "Read each FILE as Load does and report the records stored, duplicate keys with "
                 "their entry numbers, records dropped for lack of room and values that would "
                 "not read back unchanged if saved.");
    check->add_option("FILE", files, "Files to check")
        ->required()
        ->type_name("FILE")
        ->check(RealFile);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version are "errors" with status 0.
        return app.exit(e) == 0 ? ExitOk : ExitUsage;
    }
    const int status =
        merge->parsed() ? Merge(inputs, output, allowFull, quiet) : Check(files, quiet);
    std::fflush(stdout);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "resmerge: %s\n", e.what());
        return ExitFailed;
    }
}
