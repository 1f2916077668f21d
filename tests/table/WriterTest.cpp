#include "table/ResourceWriter.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/RecordFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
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

// The new table's bytes are on disk before it is complete, in a file
// without a name: a crash at that moment leaves nothing in the folder.
TEST(Writer, UnclosedWriter_LeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    WriteBytes(dir / "t.txt", "OLD#1#\r\n");
    {
        ResourceWriter writer;
        ASSERT_TRUE(writer.Open(dir / "t.txt"));
        for (int i = 0; i < 5'000; ++i)
            writer.WriteRecord("KEY" + std::to_string(i), std::string(40, 'v'));
        EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"t.txt"});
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

// What the writer is given to keep, beside the bytes: attributes, ACLs.
constexpr uid_t Nobody = 65534;
const std::string Old = "OLD#1#\r\n";
const std::string New = "NEW#2#\r\n";

struct stat LStat(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::lstat(file.c_str(), &info), 0) << file;
    return info;
}

// An ACL in the kernel's binary form: the owner rw, user nobody r, the
// owning group r, mask r, others nothing.
std::string AccessAcl() {
    struct Entry {
        std::uint16_t tag, perm;
        std::uint32_t id;
    };
    const Entry entries[] = {
        {0x01, 6, ~0u}, {0x02, 4, Nobody}, {0x04, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 0, ~0u}};
    std::string bytes(4, '\0');
    bytes[0] = 2; // version
    for (const Entry& e : entries)
        bytes.append(reinterpret_cast<const char*>(&e), sizeof e);
    return bytes;
}

std::string Attribute(const fs::path& file, const char* name) {
    std::string value(256, '\0');
    const ssize_t n = ::getxattr(file.c_str(), name, value.data(), value.size());
    return n < 0 ? "(none)" : value.substr(0, static_cast<std::size_t>(n));
}

TEST(Writer, ExtendedAttributesAndAcl_AreGivenToTheNewFile) {
    TempDir dir;
    const fs::path file = dir / "t.txt";
    WriteBytes(file, Old);
    const std::string acl = AccessAcl();
    if (::setxattr(file.c_str(), "user.origin", "kept", 4, 0) != 0 ||
        ::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "this file system has no user attributes or ACLs";
    const struct stat before = LStat(file);

    ASSERT_TRUE(WriteRecords(file, {{"NEW", "2"}}));
    EXPECT_EQ(ReadBytes(file), New);
    EXPECT_NE(LStat(file).st_ino, before.st_ino) << "replaced by a new file, not in place";
    EXPECT_EQ(Attribute(file, "user.origin"), "kept");
    EXPECT_EQ(Attribute(file, "system.posix_acl_access"), acl);
    EXPECT_EQ(LStat(file).st_mode & 07777, before.st_mode & 07777);
}

// File capabilities in the kernel's form (revision 2): CAP_NET_BIND_SERVICE
// permitted and effective.
std::string NetBindCapability() {
    const std::uint32_t words[5] = {0x02000001, 1u << 10, 0, 0, 0};
    return std::string(reinterpret_cast<const char*>(words), sizeof words);
}

// The kernel removes a file's capabilities on every write, even root's: they
// must be given back after the last one.
TEST(Writer, FileCapabilities_SurviveTheSave) {
    TempDir dir;
    const fs::path file = dir / "t.txt";
    WriteBytes(file, Old);
    const std::string capability = NetBindCapability();
    if (::setxattr(file.c_str(), "security.capability", capability.data(), capability.size(), 0) !=
        0)
        GTEST_SKIP() << "no file capabilities here: " << std::strerror(errno);
    ::chmod(file.c_str(), 04755);

    ASSERT_TRUE(WriteRecords(file, {{"NEW", "2"}}));
    EXPECT_EQ(ReadBytes(file), New);
    EXPECT_EQ(Attribute(file, "security.capability"), capability);
    EXPECT_EQ(LStat(file).st_mode & 07777, 04755u);
}

TEST(Writer, FolderDefaultAcl_IsNotAddedToAFileThatHadNone) {
    TempDir dir;
    WriteBytes(dir / "t.txt", Old);
    ::chmod((dir / "t.txt").c_str(), 0600);
    const std::string acl = AccessAcl();
    if (::setxattr(dir.Path().c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "this file system has no ACLs";
    ASSERT_TRUE(WriteRecords(dir / "t.txt", {{"NEW", "2"}}));
    EXPECT_EQ(Attribute(dir / "t.txt", "system.posix_acl_access"), "(none)");
    EXPECT_EQ(LStat(dir / "t.txt").st_mode & 07777, 0600u);
}

TEST(Writer, WriteRefusedAtOpen_ChangesNothingOnDisk) {
    // Refused by Open: neither the target nor the folder sees a change,
    // not even a temporary file that comes and goes.
    TempDir dir;
    ::mkfifo((dir / "pipe").c_str(), 0600);
    const auto before = LStat(dir.Path());
    ResourceWriter writer;
    EXPECT_FALSE(writer.Open(dir / "pipe"));
    EXPECT_NE(writer.ErrorText().find("named pipe"), std::string::npos) << writer.ErrorText();
    EXPECT_EQ(LStat(dir.Path()).st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(LStat(dir.Path()).st_mtim.tv_sec, before.st_mtim.tv_sec);
}

} // namespace
