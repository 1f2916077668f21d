// Records made of arbitrary bytes, written and read again: every record the
// format can carry must come back the same, in the same order.

#include "fuzz/MemFile.h"
#include "fuzz/ReferenceReader.h"
#include "table/ResourceFile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

bool IsBlank(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// What the reader gives back unchanged: no "#", CR or Ctrl-Z anywhere, no
// leading blank, and for a key no leading "/" and no emptiness.
bool Carriable(const std::string& text, bool isKey) {
    if (text.find_first_of(std::string("#\r\x1A", 3)) != std::string::npos)
        return false;
    if (!text.empty() && (IsBlank(text.front()) || (isKey && text.front() == '/')))
        return false;
    return !(isKey && text.empty());
}

// A fresh folder in memory for each run, removed after it: every save
// syncs, which on a disk would be most of the run, and nothing is left
// however the run ends.
class Folder {
public:
    Folder() {
        std::string pattern = "/dev/shm/rm-fuzz-roundtrip-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        path_ = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::filesystem::path Target() const { return path_ / "out.txt"; }

private:
    std::filesystem::path path_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<ResourceRecord> written;
    while (input.remaining_bytes() > 0 && written.size() < 64) {
        ResourceRecord r;
        r.Key = input.ConsumeRandomLengthString(64);
        r.Value = input.ConsumeRandomLengthString(256);
        if (Carriable(r.Key, true) && Carriable(r.Value, false))
            written.push_back(std::move(r));
    }

    const Folder folder;
    ResourceWriter writer;
    if (!writer.Open(folder.Target()))
        std::abort();
    for (const ResourceRecord& r : written)
        writer.WriteRecord(r.Key, r.Value);
    if (!writer.Close())
        std::abort();

    ResourceReader reader;
    if (!reader.Open(folder.Target()))
        std::abort();
    std::vector<ResourceRecord> read;
    while (!reader.AtEnd()) {
        ResourceRecord r = reader.ReadRecord();
        if (!r.Key.empty())
            read.push_back(std::move(r));
    }
    if (!fuzz::SameRecords(read, written))
        std::abort();
    return 0;
}
