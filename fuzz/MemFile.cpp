/*
 * Keeps one memfd open for the object's life, its contents replaced by each Set.
 */
#include "fuzz/MemFile.h"

#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace fuzz {

MemFile::MemFile() : fd_(::memfd_create("fuzz-input", 0)) {
    if (fd_ < 0)
        std::abort();
}

MemFile::~MemFile() {
    ::close(fd_);
}

void MemFile::Set(const std::uint8_t* data, std::size_t size) {
    // Without truncating first, a shorter input would keep the previous one's tail.
    if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
}

// Resolves only inside this process, while fd_ is open.
std::filesystem::path MemFile::Path() const {
    return "/proc/self/fd/" + std::to_string(fd_);
}

} // namespace fuzz
