/*
 * Wraps POSIX read and write so that a signal's interruption is retried, and turns errno values
 * into text.
 */
#include "table/SystemCalls.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>

std::string SystemMessage(int error) {
    return std::generic_category().message(error);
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
        // A write that takes no bytes sets no errno, so it is reported as EIO instead of looping
        // without progress.
        if (n <= 0)
            return n < 0 ? errno : EIO;
        bytes += n;
        size -= static_cast<std::size_t>(n);
        if (offset >= 0)
            offset += n;
    }
    return 0;
}
