#pragma once

#include "table/ResourceReader.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace fuzz {

// What the obvious reading of a file gives: its records, with where each
// stands, and where a Ctrl-Z ended the input.
struct Reference {
    std::vector<ResourceRecord> records;
    std::size_t ctrlZLine = 0;
    bool bytesAfterCtrlZ = false;
    // Every CR that ends no line: the index in the translated text of the
    // byte after it, and its line.
    struct LoneCr {
        std::size_t before;
        std::size_t line;
    };
    std::vector<LoneCr> loneCrs;
};

// The record format read the slow, obvious way: translate text mode first,
// keeping the line of every byte, then one byte at a time through the key
// and value phases. The real reader must agree with it on every input.
Reference ReadReference(std::string_view fileBytes);

// The same records, key and value byte for byte, in the same order.
bool SameRecords(const std::vector<ResourceRecord>& a, const std::vector<ResourceRecord>& b);
// Records at the same lines, with the same lone CRs.
bool SamePlaces(const std::vector<ResourceRecord>& a, const std::vector<ResourceRecord>& b);

} // namespace fuzz
