// The commands on their worst cases, without a window:
//   Load-and-merge of 10,000 new keys into a table holding 5,000 entries
//   (every record scans all slots), and Save of a full table.
//
//   build/bench/commands_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "bench/BenchFiles.h"
#include "commands/Commands.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <map>
#include <memory>

namespace {

namespace fs = std::filesystem;

class Lines : public LineList {
public:
    void Clear() override { lines.clear(); }
    void AddItem(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

class FixedAnswer : public FileNamePrompt {
public:
    explicit FixedAnswer(const fs::path& file)
        : name_(QFile::decodeName(QByteArray::fromStdString(file.native()))) {}
    bool Execute() override { return true; }
    QString FileName() const override { return name_; }

private:
    QString name_;
};

struct Fixture {
    std::unique_ptr<EntryTable> table = std::make_unique<EntryTable>();
    Lines keys, log;

    void Load(const fs::path& file) {
        FixedAnswer answer(file);
        commands::Load(*table, keys, log, answer, [this] { commands::Clear(*table, keys, log); });
    }
};

const fs::path& File(const char* name, int records, const char* prefix) {
    static std::map<std::string, fs::path> files;
    auto& path = files[name];
    if (path.empty()) {
        path = bench::ScratchDir() / name;
        bench::WriteFile(path, bench::TableBytes(records, 40, prefix));
    }
    return path;
}

void BM_MergeNewKeysIntoHalfFullTable(benchmark::State& state) {
    const fs::path& base = File("base5k.txt", 5'000, "BASE");
    const fs::path& more = File("new10k.txt", 10'000, "NEW");
    Fixture f;
    for (auto _ : state) {
        state.PauseTiming();
        f.Load(base);
        state.ResumeTiming();
        FixedAnswer answer(more);
        commands::LoadAndMerge(*f.table, f.keys, f.log, answer);
    }
    if (f.table->EntryCount() != EntryTable::MaxEntries)
        state.SkipWithError("merge did not fill the table");
}

void BM_SaveFullTable(benchmark::State& state) {
    Fixture f;
    f.Load(File("full10k.txt", 10'000, "KEY"));
    FixedAnswer answer(bench::ScratchDir() / "saved.txt");
    for (auto _ : state)
        commands::Save(*f.table, f.log, answer);
    if (f.table->EntryCount() != EntryTable::MaxEntries)
        state.SkipWithError("table not full");
}

} // namespace

BENCHMARK(BM_MergeNewKeysIntoHalfFullTable)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveFullTable)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
