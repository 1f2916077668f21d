/*
 * Gives tests a private folder and whole-file byte access. The folder's life is tied to the owned
 * path: destroying the owner runs the deleter, which removes the folder. Setup and file errors are
 * thrown as runtime_error.
 */
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace testing_support {

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path()) {}

TempDir::TempDir(const std::filesystem::path& parent) {
    std::string pattern = (parent / "rm-test-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so afterwards `pattern` holds the real folder's
    // name.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    path_.reset(new std::filesystem::path(pattern));
}

void TempDir::Remove::operator()(const std::filesystem::path* folder) const {
    std::error_code ignored;
    // The error_code overload reports failure without throwing, since this runs during
    // destruction.
    std::filesystem::remove_all(*folder, ignored);
    delete folder;
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream failed, so this check catches it too.
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace testing_support
