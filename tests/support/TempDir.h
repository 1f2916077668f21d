#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace testing_support {

// A fresh folder for one test, removed with everything in it afterwards. It
// can be moved, never copied: one owner removes it once.
class TempDir {
public:
    TempDir();
    // In `parent` instead of the temporary folder: in memory (/dev/shm) for
    // a test whose saves would otherwise spend their time syncing a disk.
    explicit TempDir(const std::filesystem::path& parent);

    const std::filesystem::path& Path() const { return *path_; }
    std::filesystem::path operator/(const std::string& name) const { return *path_ / name; }

private:
    struct Remove {
        void operator()(const std::filesystem::path* folder) const;
    };
    std::unique_ptr<const std::filesystem::path, Remove> path_;
};

void WriteBytes(const std::filesystem::path& file, const std::string& bytes);
std::string ReadBytes(const std::filesystem::path& file);

} // namespace testing_support
