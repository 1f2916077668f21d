/*
 * Wraps open, read and write so that callers get a complete result or the system's reason; a
 * descriptor that OpenRegularFile returns is the caller's to close.
 */
#include "save/SystemCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

std::string SystemMessage(int error) {
    return std::generic_category().message(error);
}

int OpenRegularFile(const char* path, struct stat& info, std::string& error) {
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = SystemMessage(errno);
        return -1;
    }
    // Asks the open descriptor, not the path, so the file checked is the one later read.
    if (::fstat(fd, &info) != 0) {
        error = SystemMessage(errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? SystemMessage(EISDIR) : "not a regular file";
        ::close(fd);
        return -1;
    }
    // O_NONBLOCK matters only for the open; failing to clear it does not fail the call.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

ssize_t ReadSome(int fd, void* buffer, std::size_t size) {
    ssize_t n;
    do
        n = ::read(fd, buffer, size);
    while (n < 0 && errno == EINTR);
    return n;
}

int WriteAll(int fd, const char* bytes, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = offset < 0 ? ::write(fd, bytes, size) : ::pwrite(fd, bytes, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        // A short write continues where it stopped: 4 of 10 bytes taken at offset 20 leaves 6 for
        // offset 24.
        bytes += n;
        size -= static_cast<std::size_t>(n);
        if (offset >= 0)
            offset += n;
    }
    return 0;
}
