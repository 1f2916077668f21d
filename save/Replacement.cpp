#include "save/Replacement.h"

#include "save/Lock.h"
#include "save/SystemCalls.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace save {

namespace {

constexpr std::size_t FlushThreshold = 64 * 1024;
// Hidden, short names: they fit wherever the target's own name fits.
constexpr const char* NewFilePrefix = ".rm-";
constexpr const char* AsidePrefix = ".rm-old-";

// A write past the file size limit raises SIGXFSZ, which by default ends the
// process; ignored, the write fails with EFBIG and the save reports it.
// A handler someone else installed is left alone.
void IgnoreFileSizeSignal() {
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, nullptr);
    }
}

// Syncs the folder, so that a name given or changed in it survives a crash.
// Not every file system can sync a folder, and a folder may not be open to
// read: only EIO, a sync that failed, is worth telling. 0 or EIO.
int SyncFolder(int dirFd) {
    const int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const int error = ::fsync(fd) != 0 && errno == EIO ? EIO : 0;
    ::close(fd);
    return error;
}

// The errors of creating a file in a folder that mean it takes no new names
// (no permission, an immutable folder, a read-only mount), as opposed to a
// failure the user must hear about: the in-place path then does the job
// with the file that is already there. A full disk or quota is such a
// failure: writing in place would only fill what is left.
bool FolderTakesNoNewFile(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

std::string CannotPutBack(int error) {
    return "its set-id bits or file capabilities, which writing clears, could not be given "
           "back: " +
           SystemMessage(error);
}

std::string TemporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && folder[0] == '/' ? folder : "/tmp";
}

// A reservation that keeps the file's size is not held to the file size
// limit; the writes after it would be, midway.
bool WithinFileSizeLimit(off_t size) {
    struct rlimit limit {};
    return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
           static_cast<rlim_t>(size) <= limit.rlim_cur;
}

std::string Join(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder.back() == '/' ? folder + name : folder + "/" + name;
}

} // namespace

Replacement::Replacement() = default;

Replacement::~Replacement() {
    Discard();
}

std::string Replacement::InFolder(const std::string& name) const {
    return Join(folder_, name);
}

void Replacement::Discard() {
    if (fd_ >= 0 && fd_ != targetFd_)
        ::close(fd_);
    if (targetFd_ >= 0)
        ::close(targetFd_);
    if (!newName_.empty() && ::unlinkat(dirFd_, newName_.c_str(), 0) != 0 && failed_)
        Fail(errorText_ + "; the temporary file " + InFolder(newName_) +
             " could not be removed: " + SystemMessage(errno));
    if (asideDirFd_ >= 0)
        ::close(asideDirFd_);
    if (dirFd_ >= 0)
        ::close(dirFd_);
    fd_ = targetFd_ = dirFd_ = asideDirFd_ = -1;
    newName_.clear();
    asideName_.clear();
    mode_ = Mode::Closed;
}

bool Replacement::Open(const std::filesystem::path& fileName) {
    Discard();
    buffer_.clear();
    failed_ = damaged_ = false;
    errorText_.clear();
    warningText_.clear();
    cleared_ = {};
    if (fileName.empty()) {
        errorText_ = "no file name given";
        return false;
    }
    IgnoreFileSizeSignal();
    const Target target = Resolve(fileName);
    if (!target.ok) {
        errorText_ = target.error;
        return false;
    }
    folder_ = target.path.parent_path().native();
    dirFd_ = ::open(folder_.empty() ? "." : folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd_ < 0) {
        errorText_ = SystemMessage(errno);
        return false;
    }
    targetName_ = target.path.filename().native();

    target_ = {};
    if (target.exists) {
        // Opening the file for writing is the one true test of whether the
        // user may write it (modes, ACLs, immutable flags, read-only mounts,
        // root's privileges); it changes nothing. No following of links
        // here: the name was resolved, and a link put there since is refused.
        targetFd_ = ::openat(dirFd_, targetName_.c_str(),
                             O_WRONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        const int error = targetFd_ < 0 || ::fstat(targetFd_, &target_) != 0 ? errno : 0;
        if (error != 0 || !S_ISREG(target_.st_mode)) {
            errorText_ = error != 0 ? SystemMessage(error) : "it is not a regular file";
            Discard();
            return false;
        }
    }
    if (UseNewFile(target_, target.exists)) {
        mode_ = Mode::Replace;
    } else if (!errorText_.empty()) {
        Discard();
        return false;
    } else {
        // What the writes in place will clear, to be given back after them;
        // a new file gets all of it from the old one instead.
        if (!ReadClearedByWrites(targetFd_, target_, cleared_)) {
            errorText_ = SystemMessage(errno);
            Discard();
            return false;
        }
        fd_ = targetFd_;
        mode_ = Mode::InPlace;
    }
    buffer_.reserve(FlushThreshold + 1024);
    return true;
}

// Makes the new file the table goes into. False either with errorText_ set
// (the save cannot go on) or without (write in place instead).
bool Replacement::UseNewFile(const struct stat& target, bool exists) {
    // A second name would keep the old table.
    if (exists && target.st_nlink > 1)
        return false;
    // A new file gets the usual mode, 0666 less the umask (and the folder's
    // default ACL): just what creating it directly would give. A file that
    // replaces another starts private and gets the old one's mode.
    fd_ = CreateNewFile(dirFd_, exists ? 0600 : 0666, NewFilePrefix, newName_);
    if (fd_ < 0) {
        const int error = errno;
        // A folder of the kernel's, such as /proc, answers ENOENT for a name
        // it did not make, which alone would read as if the file were missing.
        if (error == ENOENT)
            errorText_ = "its folder takes no new file: " + SystemMessage(error);
        else if (!exists || !FolderTakesNoNewFile(error))
            errorText_ = SystemMessage(error);
        return false;
    }
    if (!exists)
        return true;
    // Given now, to the empty file, only to learn whether a new file can be
    // what the old one is; the data's writes clear some of it, so it is
    // given again after them.
    const Given given = CopyAttributes(targetFd_, target, fd_);
    if (given == Given::All)
        return true;
    // Only what this user may not give sends the save in place; a failure
    // of the system fails it, the old file untouched.
    if (given == Given::Failed)
        Fail(SystemMessage(errno));
    ::close(fd_);
    fd_ = -1;
    if (!newName_.empty() && ::unlinkat(dirFd_, newName_.c_str(), 0) != 0) {
        const std::string left =
            "the temporary file " + InFolder(newName_) + " could not be removed: ";
        Fail(errorText_.empty() ? left + SystemMessage(errno)
                                : errorText_ + "; " + left + SystemMessage(errno));
    }
    newName_.clear();
    return false;
}

void Replacement::Write(std::string_view bytes) {
    if (mode_ == Mode::Closed || failed_)
        return;
    buffer_.append(bytes);
    // In place, nothing is written before the whole size is known and reserved.
    if (mode_ == Mode::Replace && buffer_.size() >= FlushThreshold)
        Flush();
}

void Replacement::Flush() {
    const int error = WriteAll(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
    if (error != 0)
        Fail(SystemMessage(error));
}

void Replacement::Fail(const std::string& reason) {
    failed_ = true;
    errorText_ = reason;
}

void Replacement::Warn(const std::string& what) {
    warningText_ = warningText_.empty() ? what : warningText_ + "; " + what;
}

bool Replacement::Commit() {
    bool ok = false;
    if (mode_ == Mode::Replace)
        ok = CommitReplacing();
    else if (mode_ == Mode::InPlace)
        ok = CommitInPlace();
    Discard();
    buffer_.clear();
    buffer_.shrink_to_fit();
    return ok;
}

// Takes the lock on the file under the target's name, and makes sure it is
// still that file. A save that renamed a new file over the name while this
// one waited has left the lock to a file that is no longer the table: the
// new one is opened and locked instead, so that this save replaces or
// overwrites what is there now, whole, rather than a file nobody sees.
bool Replacement::LockTarget() {
    const auto deadline = std::chrono::steady_clock::now() + LockWait;
    // Each turn needs another save to have finished in between: the deadline
    // ends a long run of them, this ends a file system that has no locks and
    // a name that keeps changing.
    for (int turn = 0; turn < 100; ++turn) {
        switch (Lock(targetFd_, deadline)) {
        case Locked::Yes:
        case Locked::NotHere:
            break;
        case Locked::Busy:
            Fail(std::string(BusyText));
            return false;
        case Locked::Failed:
            Fail(SystemMessage(errno));
            return false;
        }
        struct stat locked {};
        struct stat named {};
        if (::fstat(targetFd_, &locked) != 0) {
            Fail(SystemMessage(errno));
            return false;
        }
        if (::fstatat(dirFd_, targetName_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
            // Removed meanwhile: a new file takes the name as it would have;
            // in place there is no file under that name left to write.
            if (errno == ENOENT && mode_ == Mode::Replace) {
                target_ = locked;
                return true;
            }
            Fail(SystemMessage(errno));
            return false;
        }
        if (named.st_dev == locked.st_dev && named.st_ino == locked.st_ino) {
            // As it is now, not as it was opened: another save in place may
            // have been midway then, its set-id bits cleared by its writes.
            target_ = locked;
            return true;
        }
        const int fd = ::openat(dirFd_, targetName_.c_str(),
                                O_WRONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        struct stat now {};
        if (fd < 0 || ::fstat(fd, &now) != 0 || !S_ISREG(now.st_mode)) {
            if (fd >= 0)
                ::close(fd);
            Fail("another file took its name while it was being saved");
            return false;
        }
        // The bytes went into a new file already: they can no longer go in
        // place, where a second name would need them.
        if (mode_ == Mode::Replace && now.st_nlink > 1) {
            ::close(fd);
            Fail("it was given a second name while it was being saved");
            return false;
        }
        if (fd_ == targetFd_)
            fd_ = fd;
        ::close(targetFd_); // gives up the lock on the old file
        targetFd_ = fd;
    }
    Fail(std::string(BusyText));
    return false;
}

bool Replacement::CommitReplacing() {
    if (!failed_)
        Flush();
    // Held from the check of the old file to the rename, so that a save in
    // place never writes into a file this one is replacing.
    if (!failed_ && targetFd_ >= 0)
        LockTarget();
    // After the last write, which cleared set-id bits and capabilities, and
    // before the file is synced and named.
    if (!failed_ && targetFd_ >= 0) {
        const Given given = CopyAttributes(targetFd_, target_, fd_);
        if (given != Given::All)
            Fail("the new file could not be given the old one's owner, mode or attributes: " +
                 SystemMessage(errno));
    }
    if (!failed_ && ::fsync(fd_) != 0)
        Fail(SystemMessage(errno));
    if (!failed_ && newName_.empty() && !NameNewFile(fd_, dirFd_, NewFilePrefix, newName_))
        Fail(SystemMessage(errno));
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && !failed_)
        Fail(SystemMessage(errno));
    if (failed_)
        return false; // Discard removes the named new file
    if (::renameat(dirFd_, newName_.c_str(), dirFd_, targetName_.c_str()) != 0) {
        Fail(SystemMessage(errno));
        return false;
    }
    newName_.clear();
    if (targetFd_ >= 0)
        Unlock(targetFd_);
    if (const int error = SyncFolder(dirFd_))
        Warn("its folder could not be synced, so a crash soon could bring the old file back: " +
             SystemMessage(error));
    return true;
}

// The old bytes, copied into a private file of their own that is synced and
// named before the first of them is overwritten, in the target's folder or,
// where that takes no new file, the temporary folder.
bool Replacement::KeepOldBytesAside() {
    const auto fail = [this](int error) {
        Fail("its old bytes could not be kept aside: " + SystemMessage(error));
        return false;
    };
    const int in = ::openat(dirFd_, targetName_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return fail(errno);
    struct stat info {};
    if (::fstat(in, &info) != 0) {
        const int error = errno;
        ::close(in);
        return fail(error);
    }
    if (info.st_dev != target_.st_dev || info.st_ino != target_.st_ino) {
        ::close(in);
        Fail("another file took its name while it was being saved");
        return false;
    }
    asideFolder_ = folder_;
    int out = CreateNewFile(dirFd_, 0600, AsidePrefix, asideName_);
    if (out < 0 && (FolderTakesNoNewFile(errno) || errno == ENOSPC || errno == EDQUOT)) {
        asideFolder_ = TemporaryFolder();
        asideDirFd_ = ::open(asideFolder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (asideDirFd_ >= 0)
            out = CreateNewFile(asideDirFd_, 0600, AsidePrefix, asideName_);
    }
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return fail(error);
    }
    const int asideDir = asideDirFd_ >= 0 ? asideDirFd_ : dirFd_;
    std::vector<char> chunk(FlushThreshold);
    int error = 0;
    for (;;) {
        const ssize_t n = ReadSome(in, chunk.data(), chunk.size());
        if (n <= 0) {
            error = n < 0 ? errno : 0;
            break;
        }
        if ((error = WriteAll(out, chunk.data(), static_cast<std::size_t>(n))) != 0)
            break;
    }
    ::close(in);
    if (error == 0 && ::fsync(out) != 0)
        error = errno;
    if (error == 0 && asideName_.empty() && !NameNewFile(out, asideDir, AsidePrefix, asideName_))
        error = errno;
    if (::close(out) != 0 && error == 0)
        error = errno;
    if (error == 0)
        error = SyncFolder(asideDir);
    if (error != 0) {
        fail(error);
        RemoveAside(false);
        return false;
    }
    return true;
}

// Removes the copy of the old bytes: after a save, or a failure that left
// the old file as it was. A copy that stays is named, as a failure's last
// words or as a warning.
void Replacement::RemoveAside(bool saved) {
    if (asideName_.empty())
        return;
    const int dir = asideDirFd_ >= 0 ? asideDirFd_ : dirFd_;
    if (::unlinkat(dir, asideName_.c_str(), 0) != 0) {
        const std::string left = "the copy of its old bytes, " + AsidePath() +
                                 ", could not be removed: " + SystemMessage(errno);
        if (saved)
            Warn(left);
        else
            Fail(errorText_ + "; " + left);
    }
    asideName_.clear();
}

std::string Replacement::AsidePath() const {
    return Join(asideFolder_, asideName_);
}

// Space for the new size, taken before the first old byte is overwritten.
// The reservation keeps the file's size: a longer file is cut back only by
// the writes' own end, and a shorter one by the truncate after them.
bool Replacement::Reserve(off_t size) {
    if (!WithinFileSizeLimit(size)) {
        Fail(SystemMessage(EFBIG));
        return false;
    }
    if (size == 0 || ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, size) == 0)
        return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS) {
        Fail(SystemMessage(errno));
        return false;
    }
    // No reservation on this file system: at least the free space must hold
    // what the file will need beyond the blocks it has.
    struct statvfs space {};
    struct stat now {};
    if (::fstatvfs(fd_, &space) != 0 || ::fstat(fd_, &now) != 0) {
        Fail(SystemMessage(errno));
        return false;
    }
    const auto held = static_cast<unsigned long long>(now.st_blocks) * 512;
    const auto wanted = static_cast<unsigned long long>(size);
    const auto free = static_cast<unsigned long long>(space.f_bavail) * space.f_frsize;
    if (wanted > held && wanted - held > free) {
        Fail(SystemMessage(ENOSPC));
        return false;
    }
    return true;
}

bool Replacement::CommitInPlace() {
    if (failed_)
        return false;
    // Held from the copy of the old bytes to the last sync: two saves in
    // place would otherwise write over each other and leave one table cut at
    // the other's length.
    if (!LockTarget())
        return false;
    // What the writes will clear must be given back after them: read again
    // under the lock, and given again now, while it is all still there,
    // which changes nothing and proves this user may.
    if (!ReadClearedByWrites(targetFd_, target_, cleared_)) {
        Fail(SystemMessage(errno));
        return false;
    }
    const auto size = static_cast<off_t>(buffer_.size());
    if (!MayPutBack(target_, cleared_) || !PutBack(fd_, cleared_)) {
        Fail(CannotPutBack(errno));
        return false;
    }
    if (!KeepOldBytesAside())
        return false;
    if (!Reserve(size)) {
        RemoveAside(false);
        return false;
    }
    int error = WriteAll(fd_, buffer_.data(), buffer_.size(), 0);
    if (error == 0 && ::ftruncate(fd_, size) != 0)
        error = errno;
    if (error == 0 && !PutBack(fd_, cleared_))
        error = errno;
    if (error == 0 && ::fsync(fd_) != 0)
        error = errno;
    if (error != 0) {
        damaged_ = true;
        Fail(SystemMessage(error) + "; the old table is kept in " + AsidePath());
        asideName_.clear(); // the user's now
        return false;
    }
    Unlock(fd_);
    RemoveAside(true);
    return true;
}

} // namespace save
