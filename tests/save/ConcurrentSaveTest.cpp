// Two saves of one table at once. Each runs in a thread of its own, with
// descriptors of its own, so that the lock between them is the one two
// programs would meet: whichever ends last, the table is one of the two,
// whole, byte for byte.

#include "save/Save.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace testing_support;

namespace {

namespace fs = std::filesystem;

constexpr int Rounds = 200;

// Tables of different lengths, so that one cut at the other's length, or
// followed by the rest of a longer one, shows. The longer one is handed
// over in pieces beyond the size a new file is written in.
std::string Table(char letter, int records, std::size_t valueSize) {
    std::string table;
    for (int i = 0; i < records; ++i)
        table += letter + std::to_string(i) + "#" + std::string(valueSize, letter) + "#\r\n";
    return table;
}

const std::string Longer = Table('A', 2'000, 60);
const std::string Shorter = Table('B', 600, 30);
const std::string Old = Table('O', 100, 10);

struct Shape {
    const char* name;
    bool hardLinked; // written in place; else replaced by a new file
};

void PrintTo(const Shape& shape, std::ostream* out) {
    *out << shape.name;
}

class ConcurrentSaves : public ::testing::TestWithParam<Shape> {};

// In memory where there is such a folder: every save syncs, which on a disk
// would be nearly all of the rounds' time, and the lock is the same there.
TempDir FolderForRounds() {
    const fs::path memory = "/dev/shm";
    return ::access(memory.c_str(), W_OK | X_OK) == 0 ? TempDir(memory) : TempDir();
}

std::string Describe(const std::string& bytes) {
    if (bytes == Old)
        return "the old table";
    return std::to_string(bytes.size()) + " bytes, starting " + bytes.substr(0, 12) + ", ending " +
           (bytes.size() > 12 ? bytes.substr(bytes.size() - 12) : bytes);
}

TEST_P(ConcurrentSaves, EachRoundEndsWithOneWholeTable) {
    const Shape shape = GetParam();
    const TempDir dir = FolderForRounds();
    const fs::path table = dir / "t.txt";
    const fs::path twin = dir / "twin.txt";
    int whole = 0;
    for (int round = 0; round < Rounds; ++round) {
        fs::remove(table);
        fs::remove(twin);
        WriteBytes(table, Old);
        if (shape.hardLinked)
            fs::create_hard_link(table, twin);

        save::Result longer, shorter;
        std::latch start(2);
        std::thread first([&] {
            start.arrive_and_wait();
            longer = save::Replace(table, [](save::Sink& out) {
                for (std::size_t at = 0; at < Longer.size(); at += 10'000)
                    out.Write(std::string_view(Longer).substr(at, 10'000));
            });
        });
        std::thread second([&] {
            start.arrive_and_wait();
            shorter = save::Replace(table, Shorter);
        });
        first.join();
        second.join();

        ASSERT_TRUE(longer.ok()) << "round " << round << ": " << longer.message;
        ASSERT_TRUE(shorter.ok()) << "round " << round << ": " << shorter.message;
        const std::string bytes = ReadBytes(table);
        EXPECT_TRUE(bytes == Longer || bytes == Shorter)
            << "round " << round << ": " << Describe(bytes);
        whole += bytes == Longer || bytes == Shorter;
        if (shape.hardLinked) {
            EXPECT_EQ(fs::hard_link_count(table), 2u) << "round " << round;
            EXPECT_TRUE(fs::equivalent(table, twin)) << "round " << round;
        }
        for (const auto& entry : fs::directory_iterator(dir.Path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "t.txt" || name == "twin.txt")
                << "round " << round << " left " << name;
        }
    }
    EXPECT_EQ(whole, Rounds);
}

INSTANTIATE_TEST_SUITE_P(Targets, ConcurrentSaves,
                         ::testing::Values(Shape{"HardLinked", true}, Shape{"SingleLinked", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
