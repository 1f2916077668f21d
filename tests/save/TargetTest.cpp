// What a save leaves on disk, for every kind of target a name can give. The
// tests run as root in CI: the cases that need an ordinary user save from a
// forked child that has become "nobody", and every failure is made by means
// root cannot bypass (a file size limit, an immutable flag).

#include "save/Save.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

using namespace testing_support;

namespace {

namespace fs = std::filesystem;

constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;
const std::string Old = "OLD#1#\r\n";
const std::string New = "NEW#2#\r\n";

struct SaveResult {
    bool ok = false;
    std::string error;
};

SaveResult Save(const fs::path& file, int records) {
    const save::Result saved = save::Replace(file, [records](save::Sink& out) {
        if (records == 1)
            out.Write(New);
        for (int i = 0; records > 1 && i < records; ++i)
            out.Write("KEY" + std::to_string(i) + "#" + std::string(40, 'v') + "#\r\n");
    });
    return {saved.ok(), saved.message};
}

// Saves as the user "nobody" in a forked child, which tells its result
// through a pipe: the parent makes every check.
SaveResult SaveAsNobody(const fs::path& file, int records) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {false, "no pipe"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        int code = 2;
        if (::setgroups(0, nullptr) == 0 && ::setresgid(NoGroup, NoGroup, NoGroup) == 0 &&
            ::setresuid(Nobody, Nobody, Nobody) == 0) {
            const SaveResult r = Save(file, records);
            const std::string message = (r.ok ? "1" : "0") + r.error;
            code = ::write(pipeFds[1], message.data(), message.size()) < 0 ? 3 : 0;
        }
        ::_exit(code);
    }
    ::close(pipeFds[1]);
    std::string message;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        message.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || message.empty())
        return {false, "the child could not become nobody"};
    return {message[0] == '1', message.substr(1)};
}

struct stat LStat(const fs::path& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0)
        info.st_mode = 0;
    return info;
}

bool SetImmutable(const fs::path& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// Names a save's temporary files would have, anywhere under `dir`.
std::vector<std::string> Leftovers(const fs::path& dir) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".rm-", 0) == 0)
            found.push_back(name);
    }
    return found;
}

mode_t Umask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

void Make(const fs::path& file, mode_t mode, uid_t owner = 0, gid_t group = 0) {
    WriteBytes(file, Old);
    ASSERT_EQ(::chown(file.c_str(), owner, group), 0);
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
}

struct Prepared {
    Prepared(fs::path saved, fs::path checked) : save(std::move(saved)), real(std::move(checked)) {}

    fs::path save; // the name handed to the save
    fs::path real; // the file whose bytes and attributes are checked
    std::string skip;
    std::function<void()> undo; // runs before the folder is removed
};

struct Want {
    bool saved;
    mode_t type; // of the name handed to the save, as lstat sees it
    mode_t mode; // all twelve bits of the real file
    uid_t owner = 0;
    gid_t group = 0;
    nlink_t links = 1;
    bool inPlace = false; // saved into the old file itself, not a new one
};

struct SaveCase {
    const char* name;
    std::function<Prepared(const fs::path& dir)> prepare;
    Want want;
    bool asNobody = false;
    rlim_t sizeLimit = 0; // with a limit, a table that outgrows it is saved
};

void PrintTo(const SaveCase& c, std::ostream* out) {
    *out << c.name;
}

// The folder of a case run as nobody must let nobody reach the file.
void OpenToNobody(const fs::path& dir) {
    fs::permissions(dir, fs::perms::all & ~fs::perms::group_write & ~fs::perms::others_write);
}

// The preparation of a case whose target is a plain file, t.txt, with this
// mode, owner and group.
std::function<Prepared(const fs::path&)> PlainFile(mode_t mode, uid_t owner = 0, gid_t group = 0,
                                                   bool openToNobody = false) {
    return [=](const fs::path& d) {
        if (openToNobody)
            OpenToNobody(d);
        Make(d / "t.txt", mode, owner, group);
        return Prepared{d / "t.txt", d / "t.txt"};
    };
}

const std::vector<SaveCase>& Cases() {
    static const std::vector<SaveCase> cases{
        {"Regular", PlainFile(0644), {true, S_IFREG, 0644}},
        {"ReadOnly0444_RootWritesItAndItStays0444", PlainFile(0444), {true, S_IFREG, 0444}},
        {"ReadOnly0444_OrdinaryUserIsRefused",
         PlainFile(0444, Nobody, NoGroup, true),
         {false, S_IFREG, 0444, Nobody, NoGroup},
         true},
        {"OtherOwner0640_KeepsOwnerGroupAndMode",
         PlainFile(0640, Nobody, NoGroup),
         {true, S_IFREG, 0640, Nobody, NoGroup}},
        {"OtherOwner0640_UserWhoMayNotWriteIsRefused",
         PlainFile(0640, 0, 0, true),
         {false, S_IFREG, 0640},
         true},
        {"SetIdAndStickyBits_AllTwelveBitsStay",
         PlainFile(07754, 0, NoGroup),
         {true, S_IFREG, 07754, 0, NoGroup}},
        // A write by a process without CAP_FSETID clears set-id bits: they
        // are put back after the last write (in place too, below).
        {"SetIdBits_OrdinaryUsersOwnFile_StaySet",
         [](const fs::path& d) {
             Make(d / "t.txt", 06755, Nobody, NoGroup);
             EXPECT_EQ(::chown(d.c_str(), Nobody, NoGroup), 0);
             return Prepared{d / "t.txt", d / "t.txt"};
         },
         {true, S_IFREG, 06755, Nobody, NoGroup},
         true},
        // Written in place by a user who could not give the bit back: the
        // save is refused before the first byte, rather than lose it.
        {"SetGidBitOfAnotherOwnersFileInPlace_IsRefusedRatherThanLost",
         PlainFile(02676, 0, NoGroup, true),
         {false, S_IFREG, 02676, 0, NoGroup},
         true},
        // The user's own file, of a group the user is not in: a change of
        // mode would drop the set-group-id bit without a word, so not even
        // a trial one is made.
        {"SetGidBitOfOwnFileOfAnotherGroupInPlace_IsRefusedAndTheBitsStay",
         PlainFile(06755, Nobody, 0, true),
         {false, S_IFREG, 06755, Nobody, 0},
         true},
        {"SetGidOfAnotherOwner_StaysAfterTheOwnerIsGiven",
         PlainFile(02664, Nobody, NoGroup),
         {true, S_IFREG, 02664, Nobody, NoGroup}},
        {"OwnerTheUserMayNotGive_WrittenInPlace",
         [](const fs::path& d) {
             fs::permissions(d, fs::perms::all);
             Make(d / "t.txt", 0666);
             return Prepared{d / "t.txt", d / "t.txt"};
         },
         {true, S_IFREG, 0666, 0, 0, 1, true},
         true},
        // The user's own file, set-id bits included: the writes in place
        // clear them, and they are given back.
        {"FolderTheUserMayNotWrite_WrittenInPlace",
         PlainFile(06700, Nobody, NoGroup, true),
         {true, S_IFREG, 06700, Nobody, NoGroup, 1, true},
         true},
        {"ImmutableFolder_WrittenInPlace",
         [](const fs::path& d) {
             fs::create_directory(d / "sealed");
             Make(d / "sealed" / "t.txt", 0640);
             Prepared p{d / "sealed" / "t.txt", d / "sealed" / "t.txt"};
             if (!SetImmutable(d / "sealed", true))
                 p.skip = "this file system or user cannot make a folder immutable";
             p.undo = [d] { SetImmutable(d / "sealed", false); };
             return p;
         },
         {true, S_IFREG, 0640, 0, 0, 1, true}},
        {"HardLink_BothNamesGetTheTable",
         [](const fs::path& d) {
             Make(d / "t.txt", 0640);
             fs::create_hard_link(d / "t.txt", d / "other.txt");
             return Prepared{d / "t.txt", d / "other.txt"};
         },
         {true, S_IFREG, 0640, 0, 0, 2, true}},
        {"SymbolicLink_StaysALinkAndItsTargetGetsTheTable",
         [](const fs::path& d) {
             fs::create_directory(d / "real");
             Make(d / "real" / "t.txt", 0640);
             fs::create_symlink("real/t.txt", d / "link.txt");
             return Prepared{d / "link.txt", d / "real" / "t.txt"};
         },
         {true, S_IFLNK, 0640}},
        {"LinkToALink_TheLastTargetGetsTheTable",
         [](const fs::path& d) {
             Make(d / "t.txt", 0600);
             fs::create_symlink(d / "t.txt", d / "first.txt");
             fs::create_symlink("first.txt", d / "second.txt");
             return Prepared{d / "second.txt", d / "t.txt"};
         },
         {true, S_IFLNK, 0600}},
        {"DanglingLink_CreatesItsTarget",
         [](const fs::path& d) {
             fs::create_symlink("made.txt", d / "link.txt");
             return Prepared{d / "link.txt", d / "made.txt"};
         },
         {true, S_IFLNK, 0666 & ~Umask()}},
        {"NewFile_GetsTheUsualMode",
         [](const fs::path& d) {
             return Prepared{d / "new.txt", d / "new.txt"};
         },
         {true, S_IFREG, 0666 & ~Umask()}},
        {"LinkLoop_IsRefused",
         [](const fs::path& d) {
             fs::create_symlink("b.txt", d / "a.txt");
             fs::create_symlink("a.txt", d / "b.txt");
             return Prepared{d / "a.txt", d / "a.txt"};
         },
         {false, S_IFLNK, 0}},
        {"Folder_IsRefused",
         [](const fs::path& d) {
             fs::create_directory(d / "folder");
             ::chmod((d / "folder").c_str(), 0755);
             return Prepared{d / "folder", d / "folder"};
         },
         {false, S_IFDIR, 0755, 0, 0, 2}},
        {"NamedPipe_IsRefused",
         [](const fs::path& d) {
             ::mkfifo((d / "pipe").c_str(), 0644);
             return Prepared{d / "pipe", d / "pipe"};
         },
         {false, S_IFIFO, 0644}},
        {"DeviceNode_IsRefused",
         [](const fs::path& d) {
             Prepared p{d / "null", d / "null"};
             // The same device as /dev/null, made here: nothing under /dev
             // is ever touched.
             if (::mknod(p.save.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
                 p.skip = "no right to make a device node";
             ::chmod(p.save.c_str(), 0666);
             return p;
         },
         {false, S_IFCHR, 0666}},
        {"Socket_IsRefused",
         [](const fs::path& d) {
             Prepared p{d / "sock", d / "sock"};
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             p.save.native().copy(address.sun_path, sizeof address.sun_path - 1);
             if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
                 p.skip = "cannot bind a socket in the temporary folder";
             ::close(fd);
             ::chmod(p.save.c_str(), 0755);
             return p;
         },
         {false, S_IFSOCK, 0755}},
        {"NameOf255Bytes_IsSavedOver",
         [](const fs::path& d) {
             const std::string name(251, 'n');
             Make(d / (name + ".txt"), 0644);
             return Prepared{d / (name + ".txt"), d / (name + ".txt")};
         },
         {true, S_IFREG, 0644}},
        {"FileSizeLimit_OldFileStays", PlainFile(0644), {false, S_IFREG, 0644}, false, 100'000},
        {"FileSizeLimitInPlace_ReservationFailsBeforeAByteIsOverwritten",
         [](const fs::path& d) {
             Make(d / "t.txt", 0644);
             fs::create_hard_link(d / "t.txt", d / "other.txt");
             return Prepared{d / "t.txt", d / "t.txt"};
         },
         {false, S_IFREG, 0644, 0, 0, 2, true},
         false,
         100'000},
    };
    return cases;
}

class SaveTarget : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveTarget, LeavesTheFileAsOpeningItForWritingWould) {
    const SaveCase& c = GetParam();
    // As CI runs them: files of other owners are made, and "nobody" is
    // become, by root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root";
    TempDir dir;
    const Prepared p = c.prepare(dir.Path());
    struct Undo {
        std::function<void()> fn;
        ~Undo() {
            if (fn)
                fn();
        }
    } undo{p.undo};
    if (!p.skip.empty())
        GTEST_SKIP() << p.skip;
    const struct stat before = LStat(p.real);
    const bool existed = S_ISREG(before.st_mode);

    const int records = c.sizeLimit > 0 ? 20'000 : 1;
    SaveResult result;
    if (c.asNobody) {
        result = SaveAsNobody(p.save, records);
    } else {
        FileSizeLimit limit(c.sizeLimit > 0 ? c.sizeLimit : RLIM_INFINITY);
        result = Save(p.save, records);
    }

    EXPECT_EQ(result.ok, c.want.saved) << result.error;
    if (!c.want.saved) {
        EXPECT_FALSE(result.error.empty());
    }
    EXPECT_EQ(LStat(p.save).st_mode & S_IFMT, c.want.type);
    const struct stat real =
        c.want.type == S_IFLNK && !c.want.saved ? LStat(p.save) : LStat(p.real);
    if (c.want.type != S_IFLNK || c.want.saved) {
        EXPECT_EQ(real.st_mode & 07777, c.want.mode);
        EXPECT_EQ(real.st_uid, c.want.owner);
        EXPECT_EQ(real.st_gid, c.want.group);
        EXPECT_EQ(real.st_nlink, c.want.links);
    }
    if (S_ISREG(real.st_mode)) {
        EXPECT_EQ(ReadBytes(p.real), c.want.saved ? New : existed ? Old : "");
    }
    if (existed && S_ISREG(real.st_mode)) {
        EXPECT_EQ(real.st_ino == before.st_ino, c.want.inPlace || !c.want.saved)
            << "the same file afterwards";
    }
    if (c.want.links > 1 && c.want.saved) {
        EXPECT_EQ(ReadBytes(dir / "t.txt"), New);
    }
    EXPECT_EQ(Leftovers(dir.Path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Replace, SaveTarget, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
