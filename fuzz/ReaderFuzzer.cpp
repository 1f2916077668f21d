// Arbitrary bytes read as a resource file: the reader must end, never crash,
// and give exactly the records of the obvious byte-at-a-time reading.

#include "fuzz/MemFile.h"
#include "fuzz/ReferenceReader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::MemFile file;
    file.Set(data, size);

    ResourceReader reader;
    if (!reader.Open(file.Path()))
        std::abort();
    std::vector<ResourceRecord> records;
    while (!reader.AtEnd())
        records.push_back(reader.ReadRecord());
    reader.Close();
    if (reader.Failed())
        std::abort();

    const auto expected =
        fuzz::ReadReference(std::string_view(reinterpret_cast<const char*>(data), size));
    if (records.size() != expected.size())
        std::abort();
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].Key != expected[i].Key || records[i].Value != expected[i].Value)
            std::abort();
    }
    return 0;
}
