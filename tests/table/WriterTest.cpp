#include "table/ResourceWriter.h"
#include "tests/support/RecordFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The record format as the writer puts it on disk; how the file is replaced
// is tested with the save (tests/save).

using namespace testing_support;

namespace {

TEST(Writer, ExactBytes) {
    struct Case {
        Records records;
        std::string bytes;
    };
    const std::vector<Case> cases{
        {{}, ""},
        {{{"K", ""}}, "K##\r\n"},
        {{{"A", "1"}, {"B", "2"}}, "A#1#\r\nB#2#\r\n"},
        {{{"K", "x\ny"}}, "K#x\r\ny#\r\n"},
        {{{"K", "x\r\ny"}}, "K#x\r\r\ny#\r\n"}, // a CR already there stays
        {{{"K\n", "\n"}}, "K\r\n#\r\n#\r\n"},
        {{{"K", std::string("a\0b", 3)}}, std::string("K#a\0b#\r\n", 8)},
        {{{"K", "a#b"}}, "K#a#b#\r\n"}, // not escaped: refusing it is the caller's job
        {{{"\xff", "\x80\x1a"}}, "\xff#\x80\x1a#\r\n"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteRecords(dir / "out.txt", c.records));
        EXPECT_EQ(ReadBytes(dir / "out.txt"), c.bytes);
    }
}

TEST(Writer, WorkedExample_RoundTripsByteForByte) {
    TempDir dir;
    WriteBytes(dir / "in.txt", WorkedExample);
    Records stored;
    for (const auto& [k, v] : ReadRecords(dir / "in.txt"))
        if (!k.empty())
            stored.emplace_back(k, v);
    ASSERT_TRUE(WriteRecords(dir / "out.txt", stored));
    EXPECT_EQ(ReadBytes(dir / "out.txt"), "GREETING#Hello, world!#\r\n"
                                          "FAREWELL#Good bye,\r\n"
                                          "  see you soon#\r\n"
                                          "EMPTY##\r\n"
                                          "PATH#a/b #\r\n");
    stored.emplace_back("", "");
    EXPECT_EQ(ReadRecords(dir / "out.txt"), stored);
}

TEST(Writer, EveryByteTheFormatCanCarry_ReadsBack) {
    // All bytes but "#", CR and Ctrl-Z, in key and value, NUL included; no
    // leading blank since the reader skips those.
    std::string all;
    for (int c = 0; c < 256; ++c)
        if (c != '#' && c != '\r' && c != 0x1A && c != '\t' && c != '\n' && c != ' ' && c != '/')
            all.push_back(static_cast<char>(c));
    all += " \t\n/"; // fine after the first byte
    const Records records{{all, all}, {"K2", std::string(1, '\0')}};
    TempDir dir;
    ASSERT_TRUE(WriteRecords(dir / "out.txt", records));
    Records expected = records;
    expected.emplace_back("", "");
    EXPECT_EQ(ReadRecords(dir / "out.txt"), expected);
}

} // namespace
