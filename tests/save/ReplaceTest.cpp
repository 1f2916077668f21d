/*
 * Saves tables over real files in temporary folders and checks what the disk holds afterwards:
 * bytes, folder entries, mode bits, extended attributes and ACLs. A test prepares the target,
 * calls save::Replace with either a finished string or a producer that writes into a Sink, and
 * then looks at the result through the small helpers here. Status NotOpened stands for a target
 * refused at the start, Failed for a save that broke down later. Tests that need attributes, ACLs
 * or capabilities try to set them first and skip themselves where that is not possible.
 */
#include "save/Save.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

using namespace testing_support;

namespace {

namespace fs = std::filesystem;

// Sorted, because a directory iterator gives no fixed order. Names starting with a dot are
// included, so a hidden temporary file would show up in a comparison.
std::vector<std::string> FolderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A table of `count` records, in as many pieces.
void ProduceTable(save::Sink& out, int count) {
    // A record is 47 bytes plus the digits of its number: 48 bytes for KEY0, 51 for KEY1000.
    for (int i = 0; i < count; ++i)
        out.Write("KEY" + std::to_string(i) + "#" + std::string(40, 'v') + "#\r\n");
}

TEST(Replace, NoFileCanBeCreated_IsNotOpenedAndNothingChanges) {
    TempDir dir;
    WriteBytes(dir / "file.txt", "old");
    fs::create_directory(dir / "folder");
    // In turn: an empty name, a name that is a folder, one whose parent is a plain file, and one
    // whose parent does not exist.
    for (const fs::path& bad : {fs::path(), dir / "folder", dir / "file.txt" / "under-a-file",
                                dir / "missing-folder" / "out.txt"}) {
        const save::Result saved = save::Replace(bad, "NEW#2#\r\n");
        EXPECT_EQ(saved.status, save::Result::Status::NotOpened) << bad;
        EXPECT_FALSE(saved.message.empty()) << bad;
    }
    EXPECT_EQ(ReadBytes(dir / "file.txt"), "old");
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
}

// The new table's bytes are on disk before it is complete, in a file
// without a name: a crash at that moment leaves nothing in the folder, and
// a producer that gives up leaves the old file.
TEST(Replace, ProducerThatThrows_LeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    WriteBytes(dir / "t.txt", "OLD#1#\r\n");
    const auto produce = [&](save::Sink& out) {
        ProduceTable(out, 5'000);
        // Looked at from inside the producer, after 253,890 bytes were handed over: once the save
        // has cleaned up, a temporary with a name could no longer be seen.
        EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"t.txt"});
        throw std::runtime_error("given up");
    };
    // The producer's exception comes out of Replace as it is, not turned into a Result.
    EXPECT_THROW(save::Replace(dir / "t.txt", produce), std::runtime_error);
    EXPECT_EQ(ReadBytes(dir / "t.txt"), "OLD#1#\r\n");
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"t.txt"});
}

TEST(Replace, FailingWrite_IsReportedAndTheOldFileStays) {
    TempDir dir;
    const std::string old = "OLD#kept#\r\n";
    WriteBytes(dir / "t.txt", old);
    save::Result saved;
    {
        // The table comes to 1,028,890 bytes, about ten times this limit, so the save runs into it
        // partway. The result is declared outside the block to outlive the limit.
        FileSizeLimit limit(100'000);
        saved = save::Replace(dir / "t.txt", [](save::Sink& out) { ProduceTable(out, 20'000); });
    }
    EXPECT_EQ(saved.status, save::Result::Status::Failed);
    EXPECT_FALSE(saved.message.empty());
    EXPECT_EQ(ReadBytes(dir / "t.txt"), old);
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"t.txt"});
}

TEST(Replace, ExistingTarget_KeepsItsPermissions) {
    TempDir dir;
    WriteBytes(dir / "t.txt", "OLD#1#\r\n");
    // Mode 0640 differs from the 0644 a new file gets under the common umask 022, so a mode that
    // was not carried over shows.
    fs::permissions(dir / "t.txt",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(save::Replace(dir / "t.txt", "NEW#2#\r\n").ok());
    EXPECT_EQ(ReadBytes(dir / "t.txt"), "NEW#2#\r\n");
    EXPECT_EQ(fs::status(dir / "t.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(Replace, SymbolicLink_ReplacesItsTargetAndStaysALink) {
    TempDir dir;
    fs::create_directory(dir / "real");
    WriteBytes(dir / "real" / "t.txt", "OLD#1#\r\n");
    // The link holds a relative path, which counts from the link's own folder and not from the
    // working directory of the test.
    fs::create_symlink(fs::path("real") / "t.txt", dir / "link.txt");
    ASSERT_TRUE(save::Replace(dir / "link.txt", "NEW#2#\r\n").ok());
    // A rename onto the link's own name would have put a plain file in its place.
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    EXPECT_EQ(ReadBytes(dir / "real" / "t.txt"), "NEW#2#\r\n");
}

TEST(Replace, NonAsciiFileNameWithBlanks_IsCreatedUnderThatName) {
    TempDir dir;
    const fs::path name = dir / "Tâble de compétences ü.txt";
    ASSERT_TRUE(save::Replace(name, "K#v#\r\n").ok());
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"Tâble de compétences ü.txt"});
}

// What the save is given to keep, beside the bytes: attributes, ACLs.
constexpr uid_t Nobody = 65534;
const std::string Old = "OLD#1#\r\n";
const std::string New = "NEW#2#\r\n";

// Does not follow a symbolic link. A failed call is recorded as a test failure and gives a zeroed
// struct, so the caller goes on.
struct stat LStat(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::lstat(file.c_str(), &info), 0) << file;
    return info;
}

// An ACL in the kernel's binary form: the owner rw, user nobody r, the
// owning group r, mask r, others nothing.
std::string AccessAcl() {
    // Two 16-bit fields and one 32-bit field make 8 bytes without padding, so an entry can be
    // appended as raw memory. Header and five entries come to 4 + 40 = 44 bytes.
    struct Entry {
        std::uint16_t tag, perm;
        std::uint32_t id;
    };
    // The kernel wants the entries in this order, and a mask as soon as a named user is present.
    // Entries that name nobody in particular carry the id ~0u.
    const Entry entries[] = {
        {0x01, 6, ~0u}, {0x02, 4, Nobody}, {0x04, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 0, ~0u}};
    std::string bytes(4, '\0');
    bytes[0] = 2; // version
    for (const Entry& e : entries)
        bytes.append(reinterpret_cast<const char*>(&e), sizeof e);
    return bytes;
}

std::string Attribute(const fs::path& file, const char* name) {
    // A value longer than this buffer makes getxattr fail and would read as "(none)"; the ACL's 44
    // bytes and the capability's 20 fit.
    std::string value(256, '\0');
    const ssize_t n = ::getxattr(file.c_str(), name, value.data(), value.size());
    return n < 0 ? "(none)" : value.substr(0, static_cast<std::size_t>(n));
}

TEST(Replace, ExtendedAttributesAndAcl_AreGivenToTheNewFile) {
    TempDir dir;
    const fs::path file = dir / "t.txt";
    WriteBytes(file, Old);
    const std::string acl = AccessAcl();
    if (::setxattr(file.c_str(), "user.origin", "kept", 4, 0) != 0 ||
        ::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "this file system has no user attributes or ACLs";
    // Taken after the ACL is set, because setting it rewrites the mode: owner rw, mask r and
    // others nothing give 0640.
    const struct stat before = LStat(file);

    ASSERT_TRUE(save::Replace(file, New).ok());
    EXPECT_EQ(ReadBytes(file), New);
    // In a file written in place the attributes would stay by themselves, and the checks below
    // would say nothing about copying them.
    EXPECT_NE(LStat(file).st_ino, before.st_ino) << "replaced by a new file, not in place";
    EXPECT_EQ(Attribute(file, "user.origin"), "kept");
    EXPECT_EQ(Attribute(file, "system.posix_acl_access"), acl);
    EXPECT_EQ(LStat(file).st_mode & 07777, before.st_mode & 07777);
}

// File capabilities in the kernel's form (revision 2): CAP_NET_BIND_SERVICE
// permitted and effective.
std::string NetBindCapability() {
    // The low bit of the first word is the effective flag. Bit 10 of the second, the permitted
    // set, is the capability's number; the inheritable set and the upper halves stay zero.
    const std::uint32_t words[5] = {0x02000001, 1u << 10, 0, 0, 0};
    return std::string(reinterpret_cast<const char*>(words), sizeof words);
}

// The kernel removes a file's capabilities on every write, even root's: they
// must be given back after the last one.
TEST(Replace, FileCapabilities_SurviveTheSave) {
    TempDir dir;
    const fs::path file = dir / "t.txt";
    WriteBytes(file, Old);
    const std::string capability = NetBindCapability();
    if (::setxattr(file.c_str(), "security.capability", capability.data(), capability.size(), 0) !=
        0)
        GTEST_SKIP() << "no file capabilities here: " << std::strerror(errno);
    ::chmod(file.c_str(), 04755);

    ASSERT_TRUE(save::Replace(file, New).ok());
    EXPECT_EQ(ReadBytes(file), New);
    EXPECT_EQ(Attribute(file, "security.capability"), capability);
    // A write or a change of owner can clear the set-user-id bit, so the comparison covers all
    // twelve mode bits.
    EXPECT_EQ(LStat(file).st_mode & 07777, 04755u);
}

TEST(Replace, FolderDefaultAcl_IsNotAddedToAFileThatHadNone) {
    TempDir dir;
    WriteBytes(dir / "t.txt", Old);
    ::chmod((dir / "t.txt").c_str(), 0600);
    const std::string acl = AccessAcl();
    // Set only after t.txt exists, so that the old file has no ACL, while a file created in the
    // folder from now on inherits one.
    if (::setxattr(dir.Path().c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "this file system has no ACLs";
    ASSERT_TRUE(save::Replace(dir / "t.txt", New).ok());
    EXPECT_EQ(Attribute(dir / "t.txt", "system.posix_acl_access"), "(none)");
    EXPECT_EQ(LStat(dir / "t.txt").st_mode & 07777, 0600u);
}

TEST(Replace, RefusedAtOpen_ChangesNothingOnDiskAndNothingIsProduced) {
    // Refused before the bytes are asked for: neither the target nor the
    // folder sees a change, not even a temporary file that comes and goes.
    TempDir dir;
    ::mkfifo((dir / "pipe").c_str(), 0600);
    // Taken after the pipe is made, which itself changes the folder's time. Creating or removing
    // an entry later would move it again, so an equal time means that no temporary came and went.
    const auto before = LStat(dir.Path());
    bool produced = false;
    const save::Result saved = save::Replace(dir / "pipe", [&](save::Sink&) { produced = true; });
    EXPECT_EQ(saved.status, save::Result::Status::NotOpened);
    EXPECT_NE(saved.message.find("named pipe"), std::string::npos) << saved.message;
    EXPECT_FALSE(produced);
    EXPECT_EQ(LStat(dir.Path()).st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(LStat(dir.Path()).st_mtim.tv_sec, before.st_mtim.tv_sec);
}

} // namespace
