#pragma once

#include <cstddef>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

// The few POSIX idioms that reading, saving and the command-line tool share.

// The system's words for an errno value.
std::string SystemMessage(int error);

// Opens an existing regular file for reading and gives its descriptor, its
// `info` filled in; -1 with the reason in `error` for anything else. The
// open of a named pipe does not wait for a writer, and nothing that is not a
// regular file (a folder, a pipe, a device: they could block or never end)
// is read from.
int OpenRegularFile(const char* path, struct stat& info, std::string& error);

// One read(), tried again when a signal interrupts it: the bytes read, 0 at
// the end of the file, -1 with errno set.
ssize_t ReadSome(int fd, void* buffer, std::size_t size);

// Writes all `size` bytes, at `offset` when it is not negative (pwrite),
// tried again when a signal interrupts. 0, or the errno value of the failure
// (EIO for a write that took nothing).
int WriteAll(int fd, const char* bytes, std::size_t size, off_t offset = -1);
