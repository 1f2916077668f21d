/*
 * Makes input for the benchmarks: table text built from fixed words, so equal arguments give equal
 * bytes on every run, and a temporary folder made once per process, at the first request.
 */
#include "bench/BenchFiles.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace bench {

std::string TableBytes(int records, int valueSize, const std::string& keyPrefix) {
    static const std::string words =
        "lorem ipsum dolor sit amet consectetur adipiscing elit sed do "
        "eiusmod tempor incididunt ut labore et dolore magna aliqua ";
    std::string out;
    out.reserve(static_cast<std::size_t>(records) * (valueSize + 20));
    for (int i = 0; i < records; ++i) {
        out += keyPrefix;
        out += std::to_string(i);
        out += '#';
        // The start moves on by 7 characters per record, so neighbouring values differ: with
        // valueSize 4, record 0 holds "lore" (plus its second line) and record 1 gives
        // "KEY1#psum#".
        for (int n = 0; n < valueSize; ++n)
            out += words[(static_cast<std::size_t>(i) * 7 + n) % words.size()];
        if (i % 10 == 0)
            out += "\r\nsecond line";
        out += "#\r\n";
    }
    return out;
}

const std::filesystem::path& ScratchDir() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "rm-bench-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a scratch folder");
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchDir(), ignored);
        });
        return std::filesystem::path(pattern);
    }();
    return dir;
}

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Catches a failed open too, as the write then fails.
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

} // namespace bench
