#pragma once

#include <filesystem>
#include <string>

namespace fuzz {

// A fresh folder in memory (/dev/shm) for one run, removed after it: every
// save syncs, which on a disk would be most of the run, and nothing is left
// however the run ends (libFuzzer does not always run exit handlers).
class ShmFolder {
public:
    // `name` tells whose folder it is, should one be left behind.
    explicit ShmFolder(const std::string& name);
    ~ShmFolder();
    ShmFolder(const ShmFolder&) = delete;
    ShmFolder& operator=(const ShmFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace fuzz
