#include "table/ResourceWriter.h"

#include "table/RecordFormat.h"
#include "table/SaveTarget.h"
#include "table/SystemCalls.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t FlushThreshold = 64 * 1024;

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

// The folder is synced so that the rename itself survives a crash. Not
// every file system can sync a folder, and the new file is in place by then
// either way, so a failure here changes nothing for the caller.
void SyncFolder(int dirFd) {
    const int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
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

} // namespace

ResourceWriter::ResourceWriter() = default;

// An unclosed writer removes its temporary file; in place, nothing has been
// written yet. Either way the target is untouched.
ResourceWriter::~ResourceWriter() {
    Discard();
}

void ResourceWriter::Discard() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!temporaryName_.empty())
        ::unlinkat(dirFd_, temporaryName_.c_str(), 0);
    if (dirFd_ >= 0)
        ::close(dirFd_);
    fd_ = dirFd_ = -1;
    temporaryName_.clear();
    mode_ = Mode::Closed;
}

bool ResourceWriter::Open(const std::filesystem::path& fileName) {
    Discard();
    buffer_.clear();
    failed_ = false;
    errorText_.clear();
    damaged_ = false;
    cleared_.reset();
    if (fileName.empty()) {
        errorText_ = "no file name given";
        return false;
    }
    IgnoreFileSizeSignal();
    const save_target::Target target = save_target::Resolve(fileName);
    if (!target.ok) {
        errorText_ = target.error;
        return false;
    }
    const std::filesystem::path folder =
        target.path.parent_path().empty() ? "." : target.path.parent_path();
    dirFd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd_ < 0) {
        errorText_ = SystemMessage(errno);
        return false;
    }
    targetName_ = target.path.filename().native();

    int targetFd = -1;
    struct stat info {};
    if (target.exists) {
        // Opening the file for writing is the one true test of whether the
        // user may write it (modes, ACLs, immutable flags, read-only mounts,
        // root's privileges); it changes nothing. No following of links
        // here: the name was resolved, and a link put there since is refused.
        targetFd = ::openat(dirFd_, targetName_.c_str(),
                            O_WRONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        const int error = targetFd < 0 || ::fstat(targetFd, &info) != 0 ? errno : 0;
        // What the writes will clear, whichever way the file is written.
        save_target::ClearedByWrites cleared;
        const bool read = error == 0 && S_ISREG(info.st_mode) &&
                          save_target::ReadClearedByWrites(targetFd, info, cleared);
        if (!read) {
            errorText_ = error != 0               ? SystemMessage(error)
                         : !S_ISREG(info.st_mode) ? "it is not a regular file"
                                                  : SystemMessage(errno);
            if (targetFd >= 0)
                ::close(targetFd);
            Discard();
            return false;
        }
        cleared_ = cleared;
    }
    if (UseTemporary(targetFd, info, target.exists)) {
        if (targetFd >= 0)
            ::close(targetFd);
        mode_ = Mode::Replace;
    } else if (!errorText_.empty()) {
        if (targetFd >= 0)
            ::close(targetFd);
        Discard();
        return false;
    } else {
        fd_ = targetFd;
        mode_ = Mode::InPlace;
    }
    buffer_.reserve(FlushThreshold + 1024);
    return true;
}

// Makes the temporary file the new table goes into, with everything the
// target has. False either with errorText_ set (the save cannot go on) or
// without (write in place instead).
bool ResourceWriter::UseTemporary(int targetFd, const struct stat& target, bool exists) {
    // A second name would keep the old table.
    if (exists && target.st_nlink > 1)
        return false;
    // A new file gets the usual mode, 0666 less the umask (and the folder's
    // default ACL): just what creating it directly would give. A file that
    // replaces another starts private and gets the old one's mode below.
    const int fd = save_target::CreateTemporary(dirFd_, exists ? 0600 : 0666, temporaryName_);
    if (fd < 0) {
        const int error = errno;
        temporaryName_.clear();
        if (!exists || !FolderTakesNoNewFile(error))
            errorText_ = SystemMessage(error);
        return false;
    }
    fd_ = fd;
    const save_target::Given given =
        exists ? save_target::CopyAttributes(targetFd, target, fd_) : save_target::Given::All;
    if (given != save_target::Given::All) {
        // Only what this user may not give sends the save in place; a
        // failure of the system fails it, the old file untouched.
        if (given == save_target::Given::Failed)
            errorText_ = SystemMessage(errno);
        ::close(fd_);
        fd_ = -1;
        ::unlinkat(dirFd_, temporaryName_.c_str(), 0);
        temporaryName_.clear();
        return false;
    }
    return true;
}

void ResourceWriter::WriteRecord(const std::string& key, const std::string& value) {
    if (mode_ == Mode::Closed || failed_)
        return;
    record_format::AppendRecord(buffer_, key, value);
    // In place, nothing is written before the whole size is known and reserved.
    if (mode_ == Mode::Replace && buffer_.size() >= FlushThreshold)
        Flush();
}

void ResourceWriter::Flush() {
    const int error = WriteAll(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
    if (error != 0)
        Fail(SystemMessage(error));
}

void ResourceWriter::Fail(const std::string& reason) {
    failed_ = true;
    errorText_ = reason;
}

bool ResourceWriter::Close() {
    bool ok = false;
    if (mode_ == Mode::Replace)
        ok = CloseReplacing();
    else if (mode_ == Mode::InPlace)
        ok = CloseInPlace();
    Discard();
    buffer_.clear();
    buffer_.shrink_to_fit();
    return ok;
}

bool ResourceWriter::CloseReplacing() {
    if (!failed_)
        Flush();
    // After the last write, which cleared them, and before the file is synced
    // and named.
    if (!failed_ && cleared_ && !save_target::PutBack(fd_, *cleared_))
        Fail(CannotPutBack(errno));
    if (!failed_ && ::fsync(fd_) != 0)
        Fail(SystemMessage(errno));
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && !failed_)
        Fail(SystemMessage(errno));
    if (failed_)
        return false; // Discard removes the temporary file
    if (::renameat(dirFd_, temporaryName_.c_str(), dirFd_, targetName_.c_str()) != 0) {
        Fail(SystemMessage(errno));
        return false;
    }
    temporaryName_.clear();
    SyncFolder(dirFd_);
    return true;
}

bool ResourceWriter::CloseInPlace() {
    if (failed_)
        return false;
    const auto size = static_cast<off_t>(buffer_.size());
    // Reserved first, so that no space, a quota or the file size limit fail
    // here, while the old table is still whole. A file system that cannot
    // reserve gives EOPNOTSUPP and the write goes ahead unreserved.
    // What the writes will clear must be given back after them: giving it
    // again now, while it is all still there, changes nothing and proves
    // this user may, before the first byte is overwritten.
    if (cleared_ && !save_target::PutBack(fd_, *cleared_)) {
        Fail(CannotPutBack(errno));
        return false;
    }
    if (size > 0) {
        const int error = ::posix_fallocate(fd_, 0, size);
        if (error != 0 && error != EOPNOTSUPP) {
            Fail(SystemMessage(error));
            return false;
        }
    }
    int error = WriteAll(fd_, buffer_.data(), buffer_.size(), 0);
    if (error == 0 && ::ftruncate(fd_, size) != 0)
        error = errno;
    if (error == 0 && cleared_ && !save_target::PutBack(fd_, *cleared_))
        error = errno;
    if (error == 0 && ::fsync(fd_) != 0)
        error = errno;
    if (error != 0) {
        damaged_ = true;
        Fail(SystemMessage(error) + "; the file was being overwritten and may be damaged");
        return false;
    }
    return true;
}
