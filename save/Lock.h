#pragma once

#include <chrono>

// The lock that keeps two saves of one file apart: an exclusive open file
// description lock on the whole file, so that two threads of one process
// and a forked child exclude each other as two programs do, and closing any
// other descriptor of the file, as a library might, does not drop it.
namespace save {

// How long a save waits for another save of the same file before it gives
// up: longer than saving a large table to a slow disk takes, short enough
// that a user waiting on a save that will never come hears why.
inline constexpr std::chrono::seconds LockWait{5};

enum class Locked {
    Yes,
    // The file system or the kernel has no such locks: a save can only go
    // on as it did before there were any.
    NotHere,
    // Another open file description held it until the deadline.
    Busy,
    // The system failed; errno says why.
    Failed,
};

// Takes the lock on `fd`, a file open for writing, trying again until
// `deadline` while another description holds it. Never waits in the kernel,
// so no signal or alarm is needed to bound the wait.
Locked Lock(int fd, std::chrono::steady_clock::time_point deadline);

// Gives the lock up before the descriptor is closed, which also would.
void Unlock(int fd);

} // namespace save
