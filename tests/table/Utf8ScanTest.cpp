// Whether a file is UTF-8, and where it stops being: alone, fed in pieces,
// and as the reader tells it after reading a file.
#include "table/Utf8Scan.h"
#include "table/ResourceReader.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

struct Case {
    const char* name;
    std::string bytes;
    std::size_t line; // of the first byte that is not UTF-8, 0 for none
};

const Case Cases[] = {
    {"Empty", "", 0},
    {"Ascii", "A#one#\r\nB#two#\r\n", 0},
    {"ByteOrderMark",
     "\xef\xbb\xbf"
     "A#caf\xc3\xa9#",
     0},
    {"FourByte", "A#\xf0\x9f\x98\x80#", 0},
    {"Nul", std::string("A#\0#", 4), 0},
    {"Latin1OnLineThree", "A#1#\nB#2#\nC#caf\xe9#\nD#\xff#", 3},
    {"LoneContinuation", "\x80", 1},
    {"Overlong", "A\n\xc0\x80", 2},
    {"EncodedSurrogate", "\xed\xa0\x80", 1},
    {"AboveUnicode", "\xf4\x90\x80\x80", 1},
    {"CutByLineEnd", "A\n\xc3\nB", 2},
    {"CutByEndOfInput", "A\nB\n\xe2\x82", 3},
    {"Utf8ThenLegacy", "\xc3\xa9\n\xe9", 2},
};

TEST(Utf8Scan, FirstNonUtf8Line_OfEachCase) {
    for (const Case& c : Cases)
        EXPECT_EQ(FirstNonUtf8Line(c.bytes), c.line) << c.name;
}

// A read buffer may end anywhere, inside a sequence too.
TEST(Utf8Scan, FedInTwoPiecesSplitAnywhere_GivesTheSameLine) {
    for (const Case& c : Cases) {
        for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            Utf8Scan scan;
            scan.Feed(std::string_view(c.bytes).substr(0, cut));
            scan.Feed(std::string_view(c.bytes).substr(cut));
            scan.Finish();
            EXPECT_EQ(scan.FaultLine(), c.line) << c.name << " cut at " << cut;
            EXPECT_EQ(scan.Valid(), c.line == 0) << c.name;
        }
    }
}

// ---- What the reader says of the file it read ----

class ReaderUtf8 : public ::testing::Test {
protected:
    std::size_t ReadAll(const std::string& bytes) {
        WriteBytes(dir_ / "t.txt", bytes);
        ResourceReader reader;
        EXPECT_TRUE(reader.Open(dir_ / "t.txt"));
        while (!reader.AtEnd())
            reader.ReadRecord();
        reader.Close();
        return reader.Utf8().FaultLine();
    }
    TempDir dir_;
};

TEST_F(ReaderUtf8, EachCase_AsAFile) {
    for (const Case& c : Cases)
        EXPECT_EQ(ReadAll(c.bytes), c.line) << c.name;
}

TEST_F(ReaderUtf8, BytesAfterCtrlZ_AreNotPartOfTheText) {
    EXPECT_EQ(ReadAll("A#caf\xc3\xa9#\r\n\x1a\xff\xfe"), 0u);
    EXPECT_EQ(ReadAll("A#caf\xc3\x1a\xa9#"), 1u) << "a sequence cut by the Ctrl-Z";
    EXPECT_EQ(ReadAll("/ \xff comment\r\nA#1#"), 1u) << "comments are part of the file";
}

// Far beyond one read buffer, a sequence across the buffers' boundary, and
// the line counted through all of them.
TEST_F(ReaderUtf8, LargeFile_SequencesAcrossBuffersAndTheLineOfTheFault) {
    // The first read ends two bytes into a four-byte sequence.
    std::string bytes = "K#" + std::string(65532, 'x') + "\xf0\x9f\x98\x80#\r\n";
    int lines = 1;
    while (bytes.size() < 300 * 1024) {
        bytes += "K" + std::to_string(lines) + "#caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80#\r\n";
        ++lines;
    }
    EXPECT_EQ(ReadAll(bytes), 0u);
    EXPECT_EQ(ReadAll(bytes + "LAST#\xe9#"), static_cast<std::size_t>(lines + 1));
}

} // namespace
