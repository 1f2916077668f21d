#pragma once

#include "xliff/Reader.h"

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// Reads XLIFF files with the library's Reader, for the tests of this folder.
namespace xliff_test {

struct ReadResult {
    bool ok = false;
    std::string error;
    long line = 0;
    std::vector<xliff::Message> messages;
    std::size_t units = 0; // counted, also where messages are not kept
};

inline ReadResult ReadFile(const std::filesystem::path& file, bool keep = true) {
    ReadResult r;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        r.error = "cannot open";
        return r;
    }
    xliff::Reader reader;
    r.ok = reader.Read(fd, [&](xliff::Message& m) {
        ++r.units;
        if (keep)
            r.messages.push_back(m);
        return true;
    });
    ::close(fd);
    r.error = reader.Error();
    r.line = reader.ErrorLine();
    return r;
}

} // namespace xliff_test
