/*
 * Turns an input named on the command line into something a command can read, with "-" standing
 * for standard input. ResolveInput comes first on every path and gives the name to open, so that
 * what follows deals with a file by name in both cases. From there the input goes to a
 * ResourceReader, to a plain descriptor or whole into one block. OpenInput and ReadKeyed tell the
 * user about a failure themselves; the others hand it back in `error`.
 */
#include "cli/Input.h"

#include "catalog/KeyedTable.h"
#include "cli/Escaping.h"
#include "cli/Streams.h"
#include "save/SystemCalls.h"
#include "table/ResourceReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace resmerge {

namespace {

// The copy of standard input, made at most once: a second "-" is refused
// on the command line.
int CopyStandardInput(std::string& error) {
    const int copy = ::memfd_create("resmerge-stdin", MFD_CLOEXEC);
    if (copy < 0) {
        error = SystemText(errno);
        return -1;
    }
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ReadSome(STDIN_FILENO, buffer, sizeof buffer);
        if (n == 0)
            return copy;
        if (n < 0)
            break;
        // WriteAll returns the error number; putting it in errno lets both ways out of the loop
        // share the code below.
        if (const int failed = WriteAll(copy, buffer, static_cast<std::size_t>(n)); failed != 0) {
            errno = failed;
            break;
        }
    }
    error = SystemText(errno);
    ::close(copy);
    return -1;
}

} // namespace

Input ResolveInput(const std::string& given, std::string& error) {
    error.clear();
    if (given != "-")
        return {given, given};
    // The copy's descriptor stays open on success, because the /proc path names it by number and
    // leads nowhere once it is closed.
    const int copy = CopyStandardInput(error);
    if (copy < 0)
        return {given, {}};
    // Opened again by name, the copy reads from its start.
    return {given, "/proc/self/fd/" + std::to_string(copy)};
}

bool OpenInput(const std::string& given, ResourceReader& reader) {
    std::string error;
    const Input input = ResolveInput(given, error);
    if (!error.empty()) {
        Message(ShownName(given) + ": cannot read standard input: " + error);
        return false;
    }
    if (!reader.Open(input.path)) {
        Message(ShownName(given) + ": cannot open for reading: " + reader.ErrorText());
        return false;
    }
    return true;
}

int OpenInputFile(const std::string& given, std::size_t& size, std::string& error) {
    const Input input = ResolveInput(given, error);
    if (!error.empty())
        return -1;
    struct stat info {};
    const int fd = OpenRegularFile(input.path.c_str(), info, error);
    size = fd < 0 ? 0 : static_cast<std::size_t>(info.st_size);
    return fd;
}

bool ReadBytes(const std::string& given, Bytes& bytes, std::string& error) {
    std::size_t size = 0;
    const int fd = OpenInputFile(given, size, error);
    if (fd < 0)
        return false;
    // Sized from the file at open, and read on to its end should it grow.
    std::size_t capacity = size + 1;
    if (!bytes.block.Allocate(capacity)) {
        ::close(fd);
        error = SystemText(ENOMEM);
        return false;
    }
    std::size_t used = 0;
    for (;;) {
        // A full block grows before the next read: a read of 0 bytes returns 0 and would pass for
        // the end of the file. For an unchanged file of 100 bytes the capacity is 101, which
        // leaves room for the read that finds the end.
        if (used == capacity) {
            catalog::HugeBlock larger;
            if (!larger.Allocate(capacity * 2)) {
                error = SystemText(ENOMEM);
                break;
            }
            std::memcpy(larger.Data(), bytes.block.Data(), used);
            bytes.block = std::move(larger);
            capacity *= 2;
        }
        const ssize_t n = ReadSome(fd, bytes.block.Data() + used, capacity - used);
        if (n <= 0) {
            if (n < 0)
                error = SystemText(errno);
            break;
        }
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.size = used;
    // ResolveInput cleared `error`, so it is empty here unless growing the block or a read failed.
    return error.empty();
}

bool ReadKeyed(const std::string& given, catalog::KeyedTable& table) {
    table.given = given;
    ResourceReader reader;
    if (!OpenInput(given, reader))
        return false;
    std::string error;
    if (!table.Read(reader, error)) {
        Message(ShownName(given) + ": reading failed: " + error);
        return false;
    }
    return true;
}

} // namespace resmerge
