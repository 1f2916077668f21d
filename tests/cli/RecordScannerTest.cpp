/*
 * Runs the scanner over small files and compares what it reports with the table reader's records
 * or with positions worked out by hand. One helper drains the scanner into a plain struct, the
 * other collects the reader's records from the same path, so a test writes bytes to a temporary
 * file and then looks at finished results. Random bytes check that both split a file alike; fixed
 * texts check line numbers, stray carriage returns, Ctrl-Z and broken UTF-8.
 */
#include "cli/RecordScanner.h"
#include "table/ResourceFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace {

using resmerge::RecordScanner;
using resmerge::ScannedRecord;
using testing_support::TempDir;
using testing_support::WriteBytes;

// All that one pass over a file yields. A line of 0 means that nothing of the kind was found, as
// real lines count from 1.
struct Scan {
    std::vector<ScannedRecord> records;
    long ctrlZLine = 0;
    bool bytesAfterCtrlZ = false;
    long badUtf8Line = 0;
};

Scan ScanFile(const std::filesystem::path& file) {
    Scan scan;
    const int fd = ::open(file.c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    RecordScanner scanner(fd);
    // Next fills the record it is handed, so an empty one is added first and filled in place.
    while (!scanner.AtEnd()) {
        scan.records.emplace_back();
        scanner.Next(scan.records.back());
    }
    ::close(fd);
    // Asked only once the loop has reached the end, so that the answers cover the whole file.
    scan.ctrlZLine = scanner.CtrlZLine();
    scan.bytesAfterCtrlZ = scanner.BytesAfterCtrlZ();
    scan.badUtf8Line = scanner.BadUtf8Line();
    return scan;
}

// The reference side of the comparison: the same file as the table reader splits it.
std::vector<ResourceRecord> ReadFile(const std::filesystem::path& file) {
    std::vector<ResourceRecord> records;
    ResourceReader reader;
    EXPECT_TRUE(reader.Open(file));
    while (!reader.AtEnd())
        records.push_back(reader.ReadRecord());
    return records;
}

// The scanner stands beside the reader only to give positions: on any bytes
// at all it must give the reader's records, no more, no fewer.
TEST(RecordScanner, RandomBytes_GiveTheReadersRecords) {
    // The literal is split after \x1A because the A and b that follow are hex digits and would
    // join the escape. NUL is added on its own, making 13 bytes to draw from.
    const std::string alphabet = std::string("#/ \t\n\r\x1A"
                                             "AbZ\xFF\xC3",
                                             12) +
                                 '\0';
    // A fixed seed repeats the same files on each run, so the round number in a failure is enough
    // to find its input again.
    std::mt19937 rng(7);
    TempDir dir;
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        // Rounds 0 to 1979 give 0 to 39 bytes, the empty file included; the last 20 give up to
        // 99,999.
        const std::size_t size = rng() % (round < 1980 ? 40 : 100'000);
        for (std::size_t i = 0; i < size; ++i)
            bytes += alphabet[rng() % alphabet.size()];
        WriteBytes(dir / "t", bytes);
        const std::vector<ResourceRecord> read = ReadFile(dir / "t");
        const Scan scan = ScanFile(dir / "t");
        // Must stop the test when the counts differ, since the loop below uses one index for both
        // lists.
        ASSERT_EQ(scan.records.size(), read.size()) << "round " << round;
        for (std::size_t i = 0; i < read.size(); ++i) {
            ASSERT_EQ(scan.records[i].key, read[i].Key) << "round " << round << " record " << i;
            ASSERT_EQ(scan.records[i].value, read[i].Value) << "round " << round << " record " << i;
        }
    }
}

TEST(RecordScanner, LinesAreWhereKeysStart) {
    TempDir dir;
    WriteBytes(dir / "t", "/ c # x\r\n\r\n  A#1#\r\nB#two\nlines#C#3#\r\n"
                          "#orphan#\n\tD\r#4\r\n#\n");
    const Scan scan = ScanFile(dir / "t");
    ASSERT_EQ(scan.records.size(), 6u);
    const std::vector<std::pair<std::string, long>> expected = {{"A", 3}, {"B", 4}, {"C", 5},
                                                                {"", 6},  {"D", 7}, {"", 9}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(scan.records[i].key, expected[i].first) << i;
        EXPECT_EQ(scan.records[i].keyLine, expected[i].second) << i;
    }
    // The CR after D is lost; the CR before the LF in D's value is a line end.
    EXPECT_EQ(scan.records[4].loneCrLine, 7);
    EXPECT_TRUE(scan.records[4].loneCrInKey);
    // B's value holds a bare LF, which must not be taken for a lone CR.
    EXPECT_EQ(scan.records[1].loneCrLine, 0);
    EXPECT_EQ(scan.ctrlZLine, 0);
    EXPECT_EQ(scan.badUtf8Line, 0);
}

TEST(RecordScanner, CtrlZAndBadUtf8_AreLocated) {
    TempDir dir;
    struct Case {
        std::string bytes;
        long ctrlZLine;
        bool after;
        long badUtf8Line;
    };
    for (const Case& c :
         {Case{"A#1#\n\nB#2#\x1A", 3, false, 0}, Case{"A#1#\n\x1A\nB#2#", 2, true, 0},
          Case{"A#\xC3\xA9#\nB#\xE9#", 0, false, 2},
          Case{"A#1#\n\xED\xA0\x80", 0, false, 2}, // a surrogate
          Case{"A#1#\n\xC3", 0, false, 2},         // cut short at the end
          Case{"A#\xF0\x9F\x98\x80#", 0, false, 0}}) {
        WriteBytes(dir / "t", c.bytes);
        const Scan scan = ScanFile(dir / "t");
        EXPECT_EQ(scan.ctrlZLine, c.ctrlZLine) << c.bytes;
        EXPECT_EQ(scan.bytesAfterCtrlZ, c.after) << c.bytes;
        EXPECT_EQ(scan.badUtf8Line, c.badUtf8Line) << c.bytes;
    }
}

} // namespace
