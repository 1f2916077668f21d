#include "save/Lock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <thread>

namespace save {

namespace {

struct flock WholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0; // to the end, however far the file grows
    lock.l_pid = 0; // an open file description lock asks for 0 here
    return lock;
}

// The errors that say no lock of this kind can be had here at all, rather
// than that this one failed: a kernel older than these locks (EINVAL), a
// file system that takes no locks, or a network one whose lock service is
// not running (ENOLCK).
bool NoLocksHere(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOLCK;
}

} // namespace

Locked Lock(int fd, std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono_literals;
    struct flock lock = WholeFile(F_WRLCK);
    // Short pauses first, as another save of a small table is over in a few
    // milliseconds; then no more than 20 tries a second.
    std::chrono::milliseconds pause = 1ms;
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
            return Locked::Yes;
        const int error = errno;
        if (NoLocksHere(error))
            return Locked::NotHere;
        // An interrupted try is tried again like one that met another's
        // lock, so that a storm of signals cannot spin here.
        if (error != EAGAIN && error != EACCES && error != EINTR) {
            errno = error;
            return Locked::Failed;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            errno = error;
            return error == EINTR ? Locked::Failed : Locked::Busy;
        }
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

void Unlock(int fd) {
    struct flock lock = WholeFile(F_UNLCK);
    // Closing the descriptor gives it up all the same.
    ::fcntl(fd, F_OFD_SETLK, &lock);
}

} // namespace save
