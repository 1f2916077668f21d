#pragma once

#include "catalog/Catalog.h"
#include "catalog/KeyedTable.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The one place where a translated table is compared with its source: what
// status counts, what update tells and what the exchange formats write.
namespace catalog {

// A key's standing, from its value in the translated table, its text in the
// source and in the previous source (nullopt where the table lacks it).
struct Standing {
    State state;
    bool sourceChanged; // the source and the previous source both have it, differently
};
Standing Compare(std::optional<std::string_view> value, std::optional<std::string_view> source,
                 std::optional<std::string_view> previous);

// Where a message came from: the table's record of its key, or for a key
// only the source has (comment NotInTable), the source's.
struct Origin {
    const KeyedTable* file;
    const KeyedRecord* record;
};

// Hands each message to `fn`, in order: the first record of each of the
// table's keys, with the comment lines above it as its comment, and after
// each the keys only the source has that follow its key there, so that a
// translator sees a new text beside its neighbours and an import puts it
// where the source has it. One Message is reused
// from call to call, so `fn` copies what it keeps. `previous` may be empty.
void ForEachMessage(const KeyedTable& table, const KeyedTable& source, const KeyedTable& previous,
                    const std::function<void(const Message&, const Origin&)>& fn);

} // namespace catalog
