#include "tests/cli/UnderStrace.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <pwd.h>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <tuple>
#include <unistd.h>
#include <vector>

// Every system call of a save made to fail in turn, with each error it can
// really give, by strace's fault injection on the real resmerge: whatever
// fails, the user ends up with the new table in place, or with the old one
// kept and one line that says where.

namespace {

namespace fs = std::filesystem;
using resmerge_test::Result;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

// ---- the errors tried, and the ones a save must get over ----

// The calls named, given `flag` on their line when it is not empty, are
// failed with each of `errors` (strace's names).
struct CallErrors {
    std::vector<std::string> calls;
    std::string flag;
    std::vector<std::string> errors;
};

// What each call can really give on a save to a local disk.
const std::vector<CallErrors> ErrorsOfCalls = {
    {{"open", "openat", "creat"},
     "",
     {"EACCES", "EPERM", "ENOSPC", "EDQUOT", "EIO", "EOPNOTSUPP", "EROFS"}},
    // A file system that has no unnamed files says so in two ways.
    {{"open", "openat"}, "O_TMPFILE", {"EISDIR"}},
    {{"read", "pread64", "readv"}, "", {"EIO", "EINTR"}},
    {{"write", "pwrite64", "writev"}, "", {"EIO", "ENOSPC", "EDQUOT", "EFBIG", "EINTR"}},
    {{"fsync", "fdatasync"}, "", {"EIO", "ENOSPC", "EDQUOT"}},
    {{"fchown", "fchmod"}, "", {"EPERM", "EIO"}},
    {{"fgetxattr", "fremovexattr"}, "", {"EIO", "EPERM", "EOPNOTSUPP"}},
    // EOPNOTSUPP from a listing is a file system without attributes, which
    // has none to keep.
    {{"flistxattr"}, "", {"EIO", "EPERM"}},
    {{"fsetxattr"}, "", {"EIO", "EPERM", "EOPNOTSUPP", "ENOSPC", "EDQUOT"}},
    {{"linkat", "renameat", "renameat2", "rename"},
     "",
     {"EIO", "EACCES", "EPERM", "ENOSPC", "EDQUOT"}},
    {{"unlinkat", "unlink"}, "", {"EIO", "EACCES", "EPERM"}},
    {{"fstat", "newfstatat", "lstat", "statx", "readlink", "readlinkat"}, "", {"EIO"}},
    {{"ftruncate"}, "", {"EIO", "EFBIG", "EPERM"}},
    {{"fallocate"}, "", {"EIO", "ENOSPC", "EDQUOT", "EFBIG", "EOPNOTSUPP"}},
    {{"statfs", "fstatfs"}, "", {"EIO"}},
    {{"close"}, "", {"EIO", "EINTR"}},
    // The lock that keeps two saves apart (the only fcntl swept): held by
    // another, interrupted, or not to be had on this file system.
    {{"fcntl"}, "", {"EAGAIN", "EINTR", "ENOLCK", "EINVAL"}},
};

// A call none of the above names can still meet a failing disk.
const std::vector<std::string> ErrorsOfAnyOtherCall = {"EIO"};

// Calls whose failure would be the process's, not the save's (memory,
// signals, ids).
const std::set<std::string> CallsLeftAlone = {
    "brk",          "mmap",        "munmap",         "mprotect", "mremap",    "madvise",
    "rt_sigaction", "sigaltstack", "getrandom",      "futex",    "prlimit64", "getpid",
    "gettid",       "getppid",     "getuid",         "geteuid",  "getgid",    "getegid",
    "sched_yield",  "exit_group",  "rt_sigprocmask",
};

// An fcntl that only tunes a descriptor, not the save's lock.
bool TunesADescriptor(const std::string& call, const std::string& line) {
    return call == "fcntl" && line.find("F_OFD_SETLK") == std::string::npos;
}

// Failures a save gets over, so that it must succeed.
const std::vector<CallErrors> ErrorsGotOver = {
    // Tried again.
    {{"read", "pread64", "write", "pwrite64"}, "", {"EINTR"}},
    // A named temporary file instead.
    {{"open", "openat"}, "O_TMPFILE", {"EOPNOTSUPP", "EISDIR"}},
    // Written without reserving first.
    {{"fallocate"}, "", {"EOPNOTSUPP"}},
    // Tried again; or, without locks here, saved as without them.
    {{"fcntl"}, "", {"EAGAIN", "EINTR", "ENOLCK", "EINVAL"}},
};

// ---- the calls of a save, from strace's log ----

struct Site {
    std::string call;
    int occurrence = 0; // of this call since the program started: strace's when=
    std::string line;
};

bool Matches(const CallErrors& entry, const Site& site) {
    return std::find(entry.calls.begin(), entry.calls.end(), site.call) != entry.calls.end() &&
           (entry.flag.empty() || site.line.find(entry.flag) != std::string::npos);
}

std::vector<std::string> ErrorsFor(const Site& site) {
    std::vector<std::string> errors;
    bool named = false;
    for (const CallErrors& entry : ErrorsOfCalls) {
        if (!Matches(entry, site))
            continue;
        named = named || entry.flag.empty();
        for (const std::string& error : entry.errors) {
            if (std::find(errors.begin(), errors.end(), error) == errors.end())
                errors.push_back(error);
        }
    }
    if (!named)
        errors.insert(errors.begin(), ErrorsOfAnyOtherCall.begin(), ErrorsOfAnyOtherCall.end());
    return errors;
}

bool MustGetOver(const Site& site, const std::string& error) {
    return std::any_of(ErrorsGotOver.begin(), ErrorsGotOver.end(), [&](const CallErrors& entry) {
        return Matches(entry, site) &&
               std::find(entry.errors.begin(), entry.errors.end(), error) != entry.errors.end();
    });
}

// The calls of the save in a log of `strace -e trace=all`: from the first
// line that names one of `names` up to the exit, less the messages on
// standard output and error and the calls left alone. Occurrences count
// every line of the call from the start, as strace counts for when=.
std::vector<Site> SitesOfTheSave(const std::string& log, const std::vector<std::string>& names) {
    std::vector<Site> sites;
    std::map<std::string, int> seen;
    bool started = false;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t paren = line.find('(');
        const std::string call = line.substr(0, paren);
        // Signals and exits are told on lines of their own, not calls.
        if (paren == std::string::npos || call.empty() ||
            !std::all_of(call.begin(), call.end(), [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
            }))
            continue;
        const int occurrence = ++seen[call];
        if (call == "exit_group")
            break;
        // The program's start names the table too, among its arguments.
        if (call == "execve")
            continue;
        started = started || std::any_of(names.begin(), names.end(), [&](const std::string& name) {
                      return line.find('"' + name + '"') != std::string::npos ||
                             line.find('/' + name + '"') != std::string::npos;
                  });
        const bool message = (call == "write" || call == "writev") &&
                             (line.rfind(call + "(1,", 0) == 0 || line.rfind(call + "(2,", 0) == 0);
        if (started && !message && CallsLeftAlone.count(call) == 0 && !TunesADescriptor(call, line))
            sites.push_back({call, occurrence, line});
    }
    return sites;
}

// ---- the table saved over, and who saves it ----

enum class Kind { Regular, Symlink, Hardlink, New };
enum class User { Root, Ordinary };

struct Row {
    User user;
    Kind kind;
};

std::string Name(Kind kind) {
    switch (kind) {
    case Kind::Regular:
        return "regular";
    case Kind::Symlink:
        return "symlink";
    case Kind::Hardlink:
        return "hardlink";
    case Kind::New:
        return "new";
    }
    return "?";
}

std::string Name(User user) {
    return user == User::Root ? "root" : "user";
}

void PrintTo(Kind kind, std::ostream* out) {
    *out << Name(kind);
}

void PrintTo(User user, std::ostream* out) {
    *out << Name(user);
}

const std::string In = "in.txt";
const std::string Out = "out.txt";
const std::string LinkTarget = "table.txt"; // where OUT points, for a link
const std::string Twin = "twin.txt";        // OUT's second name, for a hard link
// A table of one record, as a merge of one input writes it back: one write.
const std::string NewBytes = "NEW#written#\r\n";
// Longer than the new table, so that an overwrite in place must also cut.
const std::string OldBytes = "OLD#kept#\r\nOLDER#kept too#\r\n";
constexpr mode_t OldMode = 0640;
const char* const Attribute = "user.comment";
const std::string AttributeValue = "kept with the table";

struct Scene {
    Kind kind = Kind::Regular;
    std::string runAs;                 // strace -u; empty: this process's user
    uid_t runner = 0, runnerGroup = 0; // owns the folders and the input
    uid_t owner = 0, ownerGroup = 0;   // owns the table saved over
};

std::optional<Scene> SceneFor(const Row& row, std::string& skip) {
    Scene scene;
    scene.kind = row.kind;
    scene.runner = scene.owner = ::geteuid();
    scene.runnerGroup = scene.ownerGroup = ::getegid();
    if (scene.runner != 0) {
        if (row.user == User::Root)
            skip = "only root can save over another user's file";
        return skip.empty() ? std::optional<Scene>(scene) : std::nullopt;
    }
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) {
        skip = "there is no user nobody";
        return std::nullopt;
    }
    // Root saves over nobody's table; nobody saves in its own folder.
    scene.owner = nobody->pw_uid;
    scene.ownerGroup = nobody->pw_gid;
    if (row.user == User::Ordinary) {
        scene.runAs = "nobody";
        scene.runner = nobody->pw_uid;
        scene.runnerGroup = nobody->pw_gid;
    }
    return scene;
}

void Own(const fs::path& path, uid_t uid, gid_t gid) {
    if (::lchown(path.c_str(), uid, gid) != 0)
        throw std::runtime_error("cannot give " + path.string() + " away");
}

// One run's folders: the table's folder, and the TMPDIR of the save, where
// an overwrite in place may keep the old table.
class Fixture {
public:
    explicit Fixture(const Scene& scene) : scene_(scene) {
        fs::create_directory(Folder());
        fs::create_directory(Tmp());
        fs::permissions(Tmp(), fs::perms::owner_all);
        WriteBytes(Folder() / In, NewBytes);
        for (const fs::path& path : {base_.Path(), Folder(), Tmp(), Folder() / In})
            Own(path, scene.runner, scene.runnerGroup);
        if (scene.kind == Kind::New)
            return;
        const fs::path table = Folder() / (scene.kind == Kind::Symlink ? LinkTarget : Out);
        WriteBytes(table, OldBytes);
        Own(table, scene.owner, scene.ownerGroup);
        fs::permissions(table, static_cast<fs::perms>(OldMode));
        attribute_ = ::setxattr(table.c_str(), Attribute, AttributeValue.data(),
                                AttributeValue.size(), 0) == 0;
        if (scene.kind == Kind::Symlink) {
            fs::create_symlink(LinkTarget, Folder() / Out);
            Own(Folder() / Out, scene.runner, scene.runnerGroup);
        }
        if (scene.kind == Kind::Hardlink)
            fs::create_hard_link(table, Folder() / Twin);
    }

    const Scene& scene() const { return scene_; }
    fs::path Base() const { return base_.Path(); }
    fs::path Folder() const { return base_ / "folder"; }
    fs::path Tmp() const { return base_ / "tmp"; }
    bool HasAttribute() const { return attribute_; }

    // The names the table goes by, which open the save's part of a log.
    std::vector<std::string> TableNames() const {
        if (scene_.kind == Kind::Symlink)
            return {Out, LinkTarget};
        return {Out};
    }

    // What the folder held before the save.
    std::set<std::string> Names() const {
        switch (scene_.kind) {
        case Kind::Regular:
            return {In, Out};
        case Kind::Symlink:
            return {In, Out, LinkTarget};
        case Kind::Hardlink:
            return {In, Out, Twin};
        case Kind::New:
            return {In};
        }
        return {};
    }

    // Files in the folder other than the fixture's and the table, and all in
    // TMPDIR.
    std::vector<fs::path> Extra() const {
        std::vector<fs::path> extra;
        std::set<std::string> names = Names();
        names.insert(Out);
        for (const auto& entry : fs::directory_iterator(Folder())) {
            if (names.count(entry.path().filename().string()) == 0)
                extra.push_back(entry.path());
        }
        for (const auto& entry : fs::directory_iterator(Tmp()))
            extra.push_back(entry.path());
        return extra;
    }

    // resmerge merge IN -o OUT in the folder, under strace with `options`.
    Result Save(const std::vector<std::string>& options, std::string& skip) const {
        std::vector<std::string> strace = {"-E", "TMPDIR=" + Tmp().string()};
        if (!scene_.runAs.empty())
            strace.insert(strace.end(), {"-u", scene_.runAs});
        strace.insert(strace.end(), options.begin(), options.end());
        return resmerge_test::UnderStrace(Folder(), strace, {"merge", In, "-o", Out}, skip);
    }

private:
    Scene scene_;
    TempDir base_;
    bool attribute_ = false;
};

// ---- what a save must leave ----

std::optional<std::string> Contents(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return std::nullopt;
    return ReadBytes(path);
}

bool IsOneMessage(const std::string& err) {
    return err.rfind("resmerge: ", 0) == 0 && err.back() == '\n' &&
           std::count(err.begin(), err.end(), '\n') == 1;
}

// Mode, owner, group and attribute of the old table, on OUT.
void CheckKept(const Fixture& f, std::vector<std::string>& broken) {
    struct stat info {};
    if (::stat((f.Folder() / Out).c_str(), &info) != 0) {
        broken.push_back("out.txt cannot be looked at");
        return;
    }
    if ((info.st_mode & 07777) != OldMode) {
        std::ostringstream mode;
        mode << std::oct << (info.st_mode & 07777);
        broken.push_back("out.txt's mode is now 0" + mode.str());
    }
    if (info.st_uid != f.scene().owner || info.st_gid != f.scene().ownerGroup)
        broken.push_back("out.txt's owner or group changed");
    if (f.HasAttribute()) {
        char value[64];
        const ssize_t size = ::getxattr((f.Folder() / Out).c_str(), Attribute, value, sizeof value);
        if (size < 0 || std::string(value, static_cast<std::size_t>(size)) != AttributeValue)
            broken.push_back(std::string("out.txt lost its attribute ") + Attribute);
    }
}

bool OneFileUnderBothNames(const Fixture& f) {
    struct stat out {};
    struct stat twin {};
    return ::stat((f.Folder() / Out).c_str(), &out) == 0 &&
           ::stat((f.Folder() / Twin).c_str(), &twin) == 0 && out.st_ino == twin.st_ino &&
           out.st_nlink == 2;
}

// What the run broke of what a save promises; nothing when it kept it all.
std::vector<std::string> Broken(const Fixture& f, const Result& r, bool mustSucceed) {
    std::vector<std::string> broken;
    const Kind kind = f.scene().kind;
    const fs::path out = f.Folder() / Out;
    const std::vector<fs::path> extra = f.Extra();
    std::error_code error;

    if (kind == Kind::Symlink &&
        (!fs::is_symlink(out, error) || fs::read_symlink(out, error) != LinkTarget))
        broken.push_back("out.txt is no longer a link to " + LinkTarget);

    if (r.status == 0) {
        if (!r.err.empty() && !IsOneMessage(r.err))
            broken.push_back("on success, stderr is neither empty nor one line of resmerge's");
        if (Contents(out) != NewBytes)
            broken.push_back("out.txt does not hold the new table");
        if (kind != Kind::New)
            CheckKept(f, broken);
        if (kind == Kind::Hardlink && !OneFileUnderBothNames(f))
            broken.push_back("out.txt and " + Twin + " are no longer one file");
        for (const fs::path& file : extra) {
            if (r.err.find(file.filename().string()) == std::string::npos)
                broken.push_back("left " + file.string() + " without a word");
        }
        return broken;
    }
    if (r.status != 1) {
        broken.push_back("exit status " + std::to_string(r.status));
        return broken;
    }
    if (mustSucceed)
        broken.push_back("failed where a save gets over this error");
    if (!IsOneMessage(r.err) || r.err.find(Out) == std::string::npos)
        broken.push_back("the failure is not told in one line of resmerge's naming out.txt");

    const std::string keptIn = "the old table is kept in ";
    const std::size_t at = r.err.find(keptIn);
    if (at == std::string::npos) {
        if (kind == Kind::New && fs::symlink_status(out, error).type() != fs::file_type::not_found)
            broken.push_back("out.txt was made");
        if (kind != Kind::New && Contents(out) != OldBytes)
            broken.push_back("out.txt does not hold the old table");
        if (kind != Kind::New)
            CheckKept(f, broken);
        for (const fs::path& file : extra)
            broken.push_back("left " + file.string());
        return broken;
    }
    // Only an overwrite in place, which a hard-linked file gets, has a copy
    // of the old table to point to.
    if (kind != Kind::Hardlink)
        broken.push_back("a copy of the old table, where none should be needed");
    const std::size_t from = at + keptIn.size();
    const fs::path named = r.err.substr(from, r.err.find('\n', from) - from);
    const fs::path copy = fs::weakly_canonical(f.Folder() / named, error);
    if (Contents(copy) != OldBytes)
        broken.push_back("the copy named does not hold the old table");
    bool found = false;
    for (const fs::path& file : extra) {
        if (fs::weakly_canonical(file, error) == copy)
            found = true;
        else
            broken.push_back("left " + file.string());
    }
    if (!found)
        broken.push_back("the copy named is neither in the folder nor in TMPDIR");
    return broken;
}

std::string Listed(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items)
        text += "\n  " + item;
    return text;
}

// ---- the sweep ----

class SaveFaultSweep : public ::testing::TestWithParam<std::tuple<User, Kind>> {};

TEST_P(SaveFaultSweep, EveryFailedCallEndsWithTheNewTableOrTheOldKept) {
    const Row row{std::get<0>(GetParam()), std::get<1>(GetParam())};
    std::string skip;
    const std::optional<Scene> scene = SceneFor(row, skip);
    if (!scene)
        GTEST_SKIP() << skip;
    const std::string who = "kind " + Name(row.kind) + ", user " +
                            (row.user == User::Root ? "root over nobody's table"
                             : scene->runAs.empty() ? "ordinary (the test's own)"
                                                    : "ordinary (" + scene->runAs + ")");

    // The calls to fail, from one run with every call logged: it must save.
    std::vector<Site> sites;
    {
        const Fixture f(*scene);
        const fs::path log = f.Base() / "calls.log";
        const Result r = f.Save({"-o", log.string(), "-e", "trace=all"}, skip);
        if (!skip.empty())
            GTEST_SKIP() << skip;
        const std::vector<std::string> broken = Broken(f, r, true);
        ASSERT_TRUE(broken.empty()) << who << ", nothing failed:" << Listed(broken)
                                    << "\nexit status " << r.status << ", stderr:\n"
                                    << r.err;
        sites = SitesOfTheSave(ReadBytes(log), f.TableNames());
        // A sweep that missed the save would pass whatever it does.
        ASSERT_TRUE(std::any_of(
            sites.begin(), sites.end(),
            [](const Site& site) { return site.line.find("NEW#written#") != std::string::npos; }))
            << who << ": the write of the table is not among the calls swept; the log:\n"
            << ReadBytes(log);
    }

    int runs = 0;
    for (const Site& site : sites) {
        for (const std::string& error : ErrorsFor(site)) {
            const Fixture f(*scene);
            const std::string inject =
                site.call + ":error=" + error + ":when=" + std::to_string(site.occurrence);
            const Result r = f.Save(
                {"-o", "/dev/null", "-e", "trace=" + site.call, "-e", "inject=" + inject}, skip);
            ++runs;
            const std::vector<std::string> broken = Broken(f, r, MustGetOver(site, error));
            EXPECT_TRUE(broken.empty())
                << who << ": " << site.call << " #" << site.occurrence << " failed with " << error
                << "\nthe call: " << site.line << "\nby hand: strace -qq -E TMPDIR=FOLDER"
                << (scene->runAs.empty() ? "" : " -u " + scene->runAs) << " -e trace=" << site.call
                << " -e inject=" << inject << " resmerge merge " << In << " -o " << Out
                << "\nbroke:" << Listed(broken) << "\nexit status " << r.status << ", stderr:\n"
                << r.err;
        }
    }
    RecordProperty("runs", runs);
}

INSTANTIATE_TEST_SUITE_P(Sweep, SaveFaultSweep,
                         ::testing::Combine(::testing::Values(User::Root, User::Ordinary),
                                            ::testing::Values(Kind::Regular, Kind::Symlink,
                                                              Kind::Hardlink, Kind::New)),
                         [](const ::testing::TestParamInfo<std::tuple<User, Kind>>& info) {
                             return Name(std::get<0>(info.param)) + "_" +
                                    Name(std::get<1>(info.param));
                         });

// ---- the reading of the log, which the sweep stands on ----

struct LogCase {
    const char* name;
    std::string log;
    std::vector<std::string> names;
    std::vector<std::string> sites; // call#occurrence
};

void PrintTo(const LogCase& c, std::ostream* out) {
    *out << c.name;
}

class SaveFaultSites : public ::testing::TestWithParam<LogCase> {};

TEST_P(SaveFaultSites, AreTheCallsFromTheTablesNameToTheExit) {
    const LogCase& c = GetParam();
    std::vector<std::string> found;
    for (const Site& site : SitesOfTheSave(c.log, c.names))
        found.push_back(site.call + "#" + std::to_string(site.occurrence));
    EXPECT_EQ(found, c.sites);
}

const std::string Log = "execve(\"./resmerge\", [\"resmerge\", \"merge\", \"in.txt\", \"-o\", "
                        "\"out.txt\"], 0x7ffd /* 9 vars */) = 0\n"
                        "openat(AT_FDCWD, \"in.txt\", O_RDONLY) = 3\n"
                        "close(3) = 0\n"
                        "newfstatat(AT_FDCWD, \"out.txt\", {st_mode=S_IFLNK|0777}, 0) = 0\n"
                        "readlink(\"out.txt\", \"table.txt\", 4095) = 9\n"
                        "openat(AT_FDCWD, \"./table.txt\", O_WRONLY) = 3\n"
                        "fcntl(3, F_SETFL, O_WRONLY) = 0\n"
                        "fcntl(3, F_OFD_SETLK, {l_type=F_WRLCK, l_whence=SEEK_SET, l_start=0, "
                        "l_len=0}) = 0\n"
                        "brk(0x55) = 0x55\n"
                        "--- SIGXFSZ {si_signo=SIGXFSZ} ---\n"
                        "write(3, \"NEW#written#\\r\\n\", 14) = 14\n"
                        "write(2, \"resmerge: out.txt: kept\\n\", 24) = 24\n"
                        "close(3) = 0\n"
                        "exit_group(0) = ?\n"
                        "close(3) = 0\n";

INSTANTIATE_TEST_SUITE_P(
    Logs, SaveFaultSites,
    ::testing::Values(LogCase{"FromTheFirstLineNamingOut",
                              Log,
                              {Out},
                              {"newfstatat#1", "readlink#1", "openat#2", "fcntl#2", "write#1",
                               "close#2"}},
                      LogCase{"FromTheFirstLineNamingTheLinksTarget",
                              Log,
                              {LinkTarget},
                              {"readlink#1", "openat#2", "fcntl#2", "write#1", "close#2"}},
                      LogCase{"NoneWhereTheTableIsNotNamed", Log, {"other.txt"}, {}}),
    [](const ::testing::TestParamInfo<LogCase>& info) { return info.param.name; });

// The errors a call is failed with: its own, those of a flag on its line,
// EIO for a call not in the table; and which of them a save must get over.
TEST(SaveFaultErrors, FollowTheCallTheFlagAndTheCallsThatRetry) {
    struct Case {
        Site site;
        std::vector<std::string> errors;
        std::vector<std::string> gotOver;
    };
    for (const Case& c : {
             Case{{"openat", 1, "openat(3, \".\", O_WRONLY|O_TMPFILE, 0600)"},
                  {"EACCES", "EPERM", "ENOSPC", "EDQUOT", "EIO", "EOPNOTSUPP", "EROFS", "EISDIR"},
                  {"EOPNOTSUPP", "EISDIR"}},
             Case{{"openat", 1, "openat(3, \"out.txt\", O_WRONLY)"},
                  {"EACCES", "EPERM", "ENOSPC", "EDQUOT", "EIO", "EOPNOTSUPP", "EROFS"},
                  {}},
             Case{{"pwrite64", 1, "pwrite64(3, \"\", 0, 0)"},
                  {"EIO", "ENOSPC", "EDQUOT", "EFBIG", "EINTR"},
                  {"EINTR"}},
             Case{{"copy_file_range", 1, "copy_file_range(3, NULL, 4, NULL, 8, 0)"}, {"EIO"}, {}},
             Case{{"fcntl", 2, "fcntl(4, F_OFD_SETLK, {l_type=F_WRLCK, l_whence=SEEK_SET})"},
                  {"EAGAIN", "EINTR", "ENOLCK", "EINVAL"},
                  {"EAGAIN", "EINTR", "ENOLCK", "EINVAL"}},
         }) {
        EXPECT_EQ(ErrorsFor(c.site), c.errors) << c.site.line;
        std::vector<std::string> gotOver;
        for (const std::string& error : ErrorsFor(c.site)) {
            if (MustGetOver(c.site, error))
                gotOver.push_back(error);
        }
        EXPECT_EQ(gotOver, c.gotOver) << c.site.line;
    }
}

} // namespace
