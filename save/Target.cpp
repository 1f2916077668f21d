#include "save/Target.h"

#include "save/SystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/xattr.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace save {

namespace {

constexpr const char* CapabilityAttribute = "security.capability";

// The kernel's own limit on links followed in one lookup.
constexpr int MaxLinkHops = 40;

std::string NotRegular(mode_t mode) {
    if (S_ISDIR(mode))
        return SystemMessage(EISDIR);
    if (S_ISFIFO(mode))
        return "it is a named pipe, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device, not a regular file";
    if (S_ISSOCK(mode))
        return "it is a socket, not a regular file";
    return "it is not a regular file";
}

// The names of the extended attributes of an open file; an empty list where
// the file system has none.
bool ListAttributes(int fd, std::vector<std::string>& names) {
    names.clear();
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        std::string list(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::flistxattr(fd, list.data(), list.size());
        if (got < 0 && errno == ERANGE)
            continue; // grew in between
        if (got < 0)
            return false;
        for (std::size_t pos = 0; pos < static_cast<std::size_t>(got);) {
            const std::size_t end = list.find('\0', pos);
            names.push_back(list.substr(pos, end - pos));
            pos = end + 1;
        }
        return true;
    }
}

bool CopyAttribute(int fromFd, int toFd, const std::string& name) {
    for (;;) {
        const ssize_t size = ::fgetxattr(fromFd, name.c_str(), nullptr, 0);
        if (size < 0)
            return false;
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::fgetxattr(fromFd, name.c_str(), value.data(), value.size());
        if (got < 0 && errno == ERANGE)
            continue;
        if (got < 0)
            return false;
        return ::fsetxattr(toFd, name.c_str(), value.data(), static_cast<std::size_t>(got), 0) == 0;
    }
}

bool CopyExtendedAttributes(int fromFd, int toFd) {
    std::vector<std::string> wanted, present;
    if (!ListAttributes(fromFd, wanted) || !ListAttributes(toFd, present))
        return false;
    // A new file may have been given attributes of its own (a folder's
    // default ACL): the old file did not have them.
    for (const std::string& name : present) {
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() &&
            ::fremovexattr(toFd, name.c_str()) != 0)
            return false;
    }
    // Capabilities last: setting an ACL may change the mode, and nothing
    // after them may clear them.
    std::stable_partition(wanted.begin(), wanted.end(),
                          [](const std::string& name) { return name != CapabilityAttribute; });
    return std::all_of(wanted.begin(), wanted.end(),
                       [&](const std::string& name) { return CopyAttribute(fromFd, toFd, name); });
}

} // namespace

Target Resolve(const std::filesystem::path& name) {
    Target target;
    std::filesystem::path path = name;
    for (int hop = 0; hop <= MaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            const int error = errno;
            if (error != ENOENT) {
                target.error = SystemMessage(error);
                return target;
            }
            // "name/" of a missing file: opening it to write fails alike.
            if (!path.has_filename()) {
                target.error = SystemMessage(EISDIR);
                return target;
            }
            target.ok = true;
            target.path = path;
            return target;
        }
        if (!S_ISLNK(info.st_mode)) {
            if (!S_ISREG(info.st_mode)) {
                target.error = NotRegular(info.st_mode);
                return target;
            }
            target.ok = target.exists = true;
            target.path = path;
            return target;
        }
        std::error_code error;
        const std::filesystem::path next = std::filesystem::read_symlink(path, error);
        if (error) {
            target.error = SystemMessage(error.value());
            return target;
        }
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    target.error = SystemMessage(ELOOP);
    return target;
}

namespace {

// Short, so that it fits wherever the target's own name fits.
std::string RandomName(const char* prefix) {
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> letter(0, sizeof Letters - 2);
    std::string name = prefix;
    for (int i = 0; i < 6; ++i)
        name.push_back(Letters[letter(random)]);
    return name;
}

// An unnamed file is named through its /proc entry: linkat with
// AT_EMPTY_PATH needs a capability an ordinary user lacks on the kernels
// we run on. Without /proc it could never be named, so none is made.
std::string ProcEntry(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

bool CanNameUnnamedFiles() {
    return ::access("/proc/self/fd", X_OK) == 0;
}

} // namespace

int CreateNewFile(int dirFd, mode_t mode, const char* prefix, std::string& name) {
    name.clear();
    if (CanNameUnnamedFiles()) {
        // Without O_EXCL, so that it can be named once it is complete.
        const int fd = ::openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        // EOPNOTSUPP and EISDIR: a file system, or a kernel, without them.
        if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR))
            return fd;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = RandomName(prefix);
        const int fd = ::openat(dirFd, name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST) {
            name.clear();
            return -1;
        }
    }
    name.clear();
    errno = EEXIST;
    return -1;
}

bool NameNewFile(int fd, int dirFd, const char* prefix, std::string& name) {
    const std::string entry = ProcEntry(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = RandomName(prefix);
        if (::linkat(AT_FDCWD, entry.c_str(), dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    const int error = errno;
    name.clear();
    errno = error;
    return false;
}

Given CopyAttributes(int fromFd, const struct stat& from, int toFd) {
    // What this user may not give makes a new file unable to be what the old
    // one is; any other error is a failure of its own.
    const auto refused = [] {
        return errno == EPERM || errno == EACCES || errno == ENOTSUP ? Given::NotByThisUser
                                                                     : Given::Failed;
    };
    struct stat now {};
    if (::fstat(toFd, &now) != 0)
        return Given::Failed;
    // Owner first, and only where it differs: a chown clears set-id bits
    // and capabilities even when it changes nothing.
    if ((now.st_uid != from.st_uid || now.st_gid != from.st_gid) &&
        ::fchown(toFd, from.st_uid, from.st_gid) != 0)
        return refused();
    if (::fchmod(toFd, from.st_mode & 07777) != 0)
        return refused();
    if (!CopyExtendedAttributes(fromFd, toFd))
        return refused();
    // The kernel drops a set-group-id bit silently for a group the user is
    // not in: only the file itself tells what it got.
    if (::fstat(toFd, &now) != 0)
        return Given::Failed;
    const bool same = now.st_uid == from.st_uid && now.st_gid == from.st_gid &&
                      (now.st_mode & 07777) == (from.st_mode & 07777);
    errno = EPERM; // the kernel gave less than asked, without a word
    return same ? Given::All : Given::NotByThisUser;
}

bool ReadClearedByWrites(int fd, const struct stat& info, ClearedByWrites& cleared) {
    cleared.mode = info.st_mode & 07777;
    cleared.capability.reset();
    char value[64];
    const ssize_t size = ::fgetxattr(fd, CapabilityAttribute, value, sizeof value);
    if (size >= 0) {
        cleared.capability.emplace(value, static_cast<std::size_t>(size));
        return true;
    }
    return errno == ENODATA || errno == ENOTSUP;
}

namespace {

bool InGroup(gid_t group) {
    if (::getegid() == group)
        return true;
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(count, 0)));
    const int got = ::getgroups(count, groups.data());
    return got > 0 &&
           std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

} // namespace

bool MayPutBack(const struct stat& info, const ClearedByWrites& cleared) {
    if ((cleared.mode & (S_ISUID | S_ISGID)) == 0 && !cleared.capability)
        return true;
    // Root, as a save runs it, holds what all of this takes (CAP_FOWNER,
    // CAP_FSETID, CAP_SETFCAP); PutBack checks what it got.
    if (::geteuid() == 0)
        return true;
    // Only the owner may change the mode, the set-group-id bit only stays for
    // a member of the file's group, and capabilities are root's to set.
    const bool may = info.st_uid == ::geteuid() && !cleared.capability &&
                     ((cleared.mode & S_ISGID) == 0 || InGroup(info.st_gid));
    if (!may)
        errno = EPERM;
    return may;
}

bool PutBack(int fd, const ClearedByWrites& cleared) {
    // Without set-id bits and capabilities a write clears nothing, and
    // another user's file in place needs no change of mode it may not make.
    if ((cleared.mode & (S_ISUID | S_ISGID)) == 0 && !cleared.capability)
        return true;
    if (::fchmod(fd, cleared.mode) != 0)
        return false;
    if (cleared.capability && ::fsetxattr(fd, CapabilityAttribute, cleared.capability->data(),
                                          cleared.capability->size(), 0) != 0)
        return false;
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;
    errno = EPERM; // the kernel gave less than asked, without a word
    return (now.st_mode & 07777) == cleared.mode;
}

} // namespace save
