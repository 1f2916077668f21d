// Reading and writing the record format, each beside its floor on the same
// bytes: a raw read with a scan for "#", and a raw write (alone, and with
// the folder sync a durable replace adds).
//
//   build/bench/format_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "bench/Scratch.h"
#include "save/Save.h"
#include "table/ResourceReader.h"
#include "table/ResourceWriter.h"
#include "tests/support/SampleTables.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Input {
    fs::path file;
    std::string bytes;
    std::vector<ResourceRecord> records;
};

// 0: 10,000 records; 1: about 50 MB.
const Input& InputFor(int which) {
    static Input inputs[2];
    Input& in = inputs[which];
    if (in.bytes.empty()) {
        in.bytes = which == 0 ? samples::WordTable(10'000, 30) : samples::WordTable(500'000, 100);
        in.file = bench::ScratchDir() / (which == 0 ? "table10k.txt" : "table50mb.txt");
        testing_support::WriteBytes(in.file, in.bytes);
        ResourceReader reader;
        reader.Open(in.file);
        while (!reader.AtEnd()) {
            ResourceRecord r = reader.ReadRecord();
            if (!r.Key.empty())
                in.records.push_back(std::move(r));
        }
    }
    return in;
}

void SetBytes(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_Read(benchmark::State& state) {
    const Input& in = InputFor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ResourceReader reader;
        reader.Open(in.file);
        std::size_t records = 0;
        while (!reader.AtEnd()) {
            ResourceRecord r = reader.ReadRecord();
            benchmark::DoNotOptimize(r);
            ++records;
        }
        benchmark::DoNotOptimize(records);
    }
    SetBytes(state, in.bytes.size());
}

void BM_ReadFloor(benchmark::State& state) {
    const Input& in = InputFor(static_cast<int>(state.range(0)));
    std::vector<char> buffer(64 * 1024);
    for (auto _ : state) {
        const int fd = ::open(in.file.c_str(), O_RDONLY);
        std::size_t hashes = 0;
        ssize_t n;
        while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) {
            const char* p = buffer.data();
            const char* end = p + n;
            while ((p = static_cast<const char*>(
                        std::memchr(p, '#', static_cast<std::size_t>(end - p))))) {
                ++hashes;
                ++p;
            }
        }
        ::close(fd);
        benchmark::DoNotOptimize(hashes);
    }
    SetBytes(state, in.bytes.size());
}

void BM_Write(benchmark::State& state) {
    const Input& in = InputFor(static_cast<int>(state.range(0)));
    const fs::path out = bench::ScratchDir() / "out.txt";
    for (auto _ : state) {
        const save::Result saved = save::Replace(out, [&](save::Sink& sink) {
            ResourceWriter writer(sink);
            for (const ResourceRecord& r : in.records)
                writer.WriteRecord(r.Key, r.Value);
        });
        if (!saved.ok())
            state.SkipWithError("save failed");
    }
    SetBytes(state, in.bytes.size());
}

// The same bytes written in one go to the same kind of place: a new file
// beside the target, synced and renamed over it, as the atomic save does.
// With `syncFolder`, the folder is synced after the rename too, as a save must
// so that the rename itself survives a crash: the least a durable replace
// costs.
void WriteFloor(benchmark::State& state, bool syncFolder) {
    const Input& in = InputFor(static_cast<int>(state.range(0)));
    const fs::path out = bench::ScratchDir() / "out.txt";
    const fs::path temp = bench::ScratchDir() / "out.txt.tmp";
    for (auto _ : state) {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const char* p = in.bytes.data();
        std::size_t left = in.bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(fd, p, left);
            if (n <= 0)
                break;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        ::fsync(fd);
        ::close(fd);
        ::rename(temp.c_str(), out.c_str());
        if (syncFolder) {
            const int dir = ::open(bench::ScratchDir().c_str(), O_RDONLY | O_DIRECTORY);
            ::fsync(dir);
            ::close(dir);
        }
    }
    SetBytes(state, in.bytes.size());
}

void BM_WriteFloor(benchmark::State& state) {
    WriteFloor(state, false);
}

void BM_WriteFloorWithFolderSync(benchmark::State& state) {
    WriteFloor(state, true);
}

} // namespace

BENCHMARK(BM_Read)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Write)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteFloorWithFolderSync)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
