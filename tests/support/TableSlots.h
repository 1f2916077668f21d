#pragma once

#include "table/EntryTable.h"

#include <string>
#include <string_view>

// A slot of the table read the way a test asks of it: nullptr where the slot
// is not filled, so an assertion on a value also says the slot was filled.
namespace testing_support {

inline const std::string* Value(const EntryTable& table, int n) {
    return table.IsFilled(n) ? &table.Values()[n] : nullptr;
}
// Valid until the slot next changes.
inline const std::string* OrigValue(const EntryTable& table, int n) {
    return table.IsFilled(n) ? &table.OrigValues()[n] : nullptr;
}
// Whether any slot, free ones included, holds this non-empty key.
inline bool Contains(const EntryTable& table, std::string_view key) {
    return table.FirstSlot(key) >= 0;
}

} // namespace testing_support
