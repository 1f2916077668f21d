#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace fuzz {

// A file in memory with a path the reader can open like any regular file, so
// fuzzing never touches the disk.
class MemFile {
public:
    MemFile();
    ~MemFile();
    MemFile(const MemFile&) = delete;
    MemFile& operator=(const MemFile&) = delete;

    void Set(const std::uint8_t* data, std::size_t size);
    std::filesystem::path Path() const;

private:
    int fd_;
};

} // namespace fuzz
