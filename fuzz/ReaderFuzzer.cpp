// Arbitrary bytes read as a resource file: the reader must end, never crash,
// and give exactly the records of the obvious byte-at-a-time reading, at the
// same lines.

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

    const fuzz::Reference expected =
        fuzz::ReadReference(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!fuzz::SameRecords(records, expected.records) ||
        !fuzz::SamePlaces(records, expected.records) || reader.CtrlZLine() != expected.ctrlZLine ||
        reader.BytesAfterCtrlZ() != expected.bytesAfterCtrlZ)
        std::abort();
    return 0;
}
