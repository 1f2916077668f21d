#include "cli/KeyedTable.h"

#include "cli/Escaping.h"
#include "cli/Input.h"
#include "cli/Streams.h"
#include "table/ResourceReader.h"

namespace resmerge {

bool KeyedTable::Read(const std::string& name) {
    given = name;
    std::string error;
    const Input input = ResolveInput(name, error);
    if (!error.empty()) {
        Message(ShownName(name) + ": cannot read standard input: " + error);
        return false;
    }
    ResourceReader reader;
    if (!reader.Open(input.path)) {
        Message(ShownName(name) + ": cannot open for reading: " + reader.ErrorText());
        return false;
    }
    while (!reader.AtEnd()) {
        ResourceRecord record = reader.ReadRecord();
        if (!record.Key.empty())
            records.push_back({std::move(record.Key), std::move(record.Value),
                               static_cast<long>(record.KeyLine)});
    }
    if (reader.Failed()) {
        Message(ShownName(name) + ": reading failed: " + reader.ErrorText());
        return false;
    }
    utf8 = reader.Utf8().Valid();
    // Indexed once the records stop moving: the views point into them.
    first_.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        first_.try_emplace(records[i].key, i);
    return true;
}

} // namespace resmerge
