#include "table/ResourceWriter.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/RecordFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

using namespace testing_support;

namespace {

namespace fs = std::filesystem;

std::vector<std::string> FolderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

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

TEST(Writer, Open_FailsWhereNoFileCanBeCreated) {
    TempDir dir;
    WriteBytes(dir / "file.txt", "old");
    fs::create_directory(dir / "folder");
    ResourceWriter writer;
    for (const fs::path& bad : {fs::path(), dir / "folder", dir / "file.txt" / "under-a-file",
                                dir / "missing-folder" / "out.txt"}) {
        EXPECT_FALSE(writer.Open(bad)) << bad;
        EXPECT_FALSE(writer.ErrorText().empty()) << bad;
    }
    EXPECT_EQ(ReadBytes(dir / "file.txt"), "old");
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
}

TEST(Writer, UnclosedWriter_LeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    WriteBytes(dir / "t.txt", "OLD#1#\r\n");
    {
        ResourceWriter writer;
        ASSERT_TRUE(writer.Open(dir / "t.txt"));
        writer.WriteRecord("NEW", "2");
    }
    EXPECT_EQ(ReadBytes(dir / "t.txt"), "OLD#1#\r\n");
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"t.txt"});
}

TEST(Writer, FailingWrite_CloseReportsItAndTheOldFileStays) {
    TempDir dir;
    const std::string old = "OLD#kept#\r\n";
    WriteBytes(dir / "t.txt", old);
    Records big;
    for (int i = 0; i < 20'000; ++i)
        big.emplace_back("KEY" + std::to_string(i), std::string(40, 'v'));
    std::string error;
    {
        FileSizeLimit limit(100'000);
        EXPECT_FALSE(WriteRecords(dir / "t.txt", big, &error));
    }
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadBytes(dir / "t.txt"), old);
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"t.txt"});
}

TEST(Writer, ExistingTarget_KeepsItsPermissions) {
    TempDir dir;
    WriteBytes(dir / "t.txt", "OLD#1#\r\n");
    fs::permissions(dir / "t.txt",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(WriteRecords(dir / "t.txt", {{"NEW", "2"}}));
    EXPECT_EQ(ReadBytes(dir / "t.txt"), "NEW#2#\r\n");
    EXPECT_EQ(fs::status(dir / "t.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(Writer, SymbolicLink_ReplacesItsTargetAndStaysALink) {
    TempDir dir;
    fs::create_directory(dir / "real");
    WriteBytes(dir / "real" / "t.txt", "OLD#1#\r\n");
    fs::create_symlink(fs::path("real") / "t.txt", dir / "link.txt");
    ASSERT_TRUE(WriteRecords(dir / "link.txt", {{"NEW", "2"}}));
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    EXPECT_EQ(ReadBytes(dir / "real" / "t.txt"), "NEW#2#\r\n");
}

TEST(Writer, NonAsciiFileNameWithBlanks_IsCreatedUnderThatName) {
    TempDir dir;
    const fs::path name = dir / "Tâble de compétences ü.txt";
    ASSERT_TRUE(WriteRecords(name, {{"K", "v"}}));
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"Tâble de compétences ü.txt"});
}

} // namespace
