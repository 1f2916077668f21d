// Records made of arbitrary bytes, written and read again: every record the
// format can carry must come back the same, in the same order.

#include "fuzz/MemFile.h"
#include "fuzz/ReferenceReader.h"
#include "fuzz/ShmFolder.h"
#include "save/Save.h"
#include "table/ResourceReader.h"
#include "table/ResourceWriter.h"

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

    const fuzz::ShmFolder folder("roundtrip");
    const std::filesystem::path target = folder.Path() / "out.txt";
    const save::Result saved = save::Replace(target, [&](save::Sink& out) {
        ResourceWriter writer(out);
        for (const ResourceRecord& r : written)
            writer.WriteRecord(r.Key, r.Value);
    });
    if (!saved.ok())
        std::abort();

    ResourceReader reader;
    if (!reader.Open(target))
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
