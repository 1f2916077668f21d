#pragma once

#include "table/ResourceFile.h"

#include <string_view>
#include <vector>

namespace fuzz {

// The record format read the slow, obvious way: translate text mode first,
// then one byte at a time through the key and value phases. The real reader
// must agree with it on every input.
std::vector<ResourceRecord> ReadReference(std::string_view fileBytes);

// The same records, key and value byte for byte, in the same order.
bool SameRecords(const std::vector<ResourceRecord>& a, const std::vector<ResourceRecord>& b);

} // namespace fuzz
