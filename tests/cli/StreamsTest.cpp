// Standard output that fails: a full device, a pipe nobody reads, a file
// size limit. Each is told on standard error, and the exit status says so.

#include "tests/cli/RunResmerge.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using ::testing::HasSubstr;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

std::string Table(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += "KEY" + std::to_string(i) + "#a value long enough to fill a pipe quickly#\r\n";
    return bytes;
}

class Streams : public ::testing::Test {
protected:
    void SetUp() override {
        WriteBytes(dir / "big.txt", Table(5000));
        WriteBytes(dir / "dup.txt", "A#1#A#2#");
        WriteBytes(dir / "other.txt", "B#1#");
    }
    resmerge_test::Result Run(const std::vector<std::string>& args,
                              const testing_support::ProcessOptions& options) {
        return resmerge_test::Run(args, dir.Path(), options);
    }
    TempDir dir;
};

TEST_F(Streams, FullDevice_IsReportedWithItsReason) {
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full here";
    testing_support::ProcessOptions full;
    full.outputFile = "/dev/full";
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    for (const Case& c : {Case{{"merge", "big.txt", "-o", "-"}, 1}, Case{{"check", "dup.txt"}, 2},
                          Case{{"diff", "dup.txt", "other.txt"}, 2}, Case{{"--help"}, 1}}) {
        const resmerge_test::Result r = Run(c.args, full);
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_EQ(r.err, "resmerge: standard output: No space left on device\n") << c.args[0];
    }
}

TEST_F(Streams, FailingStandardOutput_NeverStopsTheOutputFile) {
    // A merge to a file prints its report on standard error, nothing on
    // standard output: a broken standard output cannot cost the table.
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full here";
    testing_support::ProcessOptions full;
    full.outputFile = "/dev/full";
    const resmerge_test::Result r =
        Run({"merge", "-v", "--log", "dup.txt", "big.txt", "-o", "out.txt"}, full);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr("resmerge: big.txt: 5000 added"));
    EXPECT_EQ(ReadBytes(dir / "out.txt"), "A#1#\r\nA#2#\r\n" + Table(5000));
}

TEST_F(Streams, ClosedPipe_IsReportedNotFatal) {
    for (const auto& [args, status] : std::vector<std::pair<std::vector<std::string>, int>>{
             {{"merge", "big.txt", "-o", "-"}, 1}, {{"diff", "big.txt", "dup.txt"}, 2}}) {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        close(ends[0]); // nobody will ever read
        testing_support::ProcessOptions closed;
        closed.outputFd = ends[1];
        const resmerge_test::Result r = Run(args, closed);
        close(ends[1]);
        EXPECT_EQ(r.status, status) << args[0]; // not killed by SIGPIPE
        EXPECT_EQ(r.err, "resmerge: standard output: Broken pipe\n") << args[0];
    }
}

TEST_F(Streams, FileSizeLimit_IsNamedAndTheOldFileStays) {
    WriteBytes(dir / "out.txt", "OLD#kept#\r\n");
    testing_support::ProcessOptions toFile;
    toFile.outputFile = dir / "piped.txt";
    resmerge_test::Result written, piped;
    {
        // resmerge gets SIGXFSZ at its default (see Run): it must ignore it
        // itself to see the failing write.
        testing_support::FileSizeLimit limit(4096);
        written = Run({"-q", "merge", "big.txt", "-o", "out.txt"}, {});
        piped = Run({"-q", "merge", "big.txt", "-o", "-"}, toFile);
    }
    EXPECT_EQ(written.status, 1);
    EXPECT_THAT(written.err, ::testing::StartsWith("resmerge: out.txt: writing failed: "));
    EXPECT_THAT(written.err, HasSubstr("file size limit"));
    EXPECT_EQ(ReadBytes(dir / "out.txt"), "OLD#kept#\r\n");
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.err, "resmerge: standard output: File too large (the file size limit, "
                         "ulimit -f, was reached)\n");
}

} // namespace
