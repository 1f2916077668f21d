#include "cli/TableEdits.h"

#include "merge3/RecordIndex.h"
#include "merge3/TableEditor.h"

#include <functional>
#include <optional>
#include <string_view>

namespace resmerge {

namespace {

constexpr std::string_view Bom = "\xEF\xBB\xBF";

} // namespace

void WriteEdited(const EditedFrom& from, const EntryTable& table,
                 const std::function<void(std::string_view)>& write) {
    const merge3::TableText& text = from.text;
    merge3::TableEditor editor(text, merge3::LineEndOf(text));
    // Which of the given records a record of the table already stands for.
    std::vector<bool> taken(text.records.size(), false);
    // The table's records mostly stand in the given table's order: each is
    // first compared with the given record after the last one matched, and
    // only a record out of that order is looked up by key, in an index made
    // when first needed. Looking up every key cost update and the imports
    // about a tenth of their time (bench/README.md).
    std::optional<merge3::RecordIndex> index;
    std::size_t inStep = 0;
    long after = merge3::TableEditor::AtStart;
    const auto place = [&](int slot) {
        std::string_view key = table.Keys()[slot];
        const std::string_view value = table.Values()[slot];
        // The table's Load reads a byte-order mark into the first key, where
        // the given table keeps it as the file's.
        if (text.bodyStart > 0 && key.starts_with(Bom))
            key.remove_prefix(Bom.size());
        std::uint32_t i = merge3::RecordIndex::None;
        if (static_cast<std::size_t>(slot) < from.added.size() &&
            from.added[static_cast<std::size_t>(slot)]) {
            // Known to be new.
        } else if (inStep < text.records.size() && !taken[inStep] && text.Key(inStep) == key) {
            i = static_cast<std::uint32_t>(inStep);
        } else {
            if (!index)
                index.emplace(text);
            i = index->First(key);
            while (i != merge3::RecordIndex::None && taken[i])
                i = index->Next(i);
        }
        if (i == merge3::RecordIndex::None) {
            editor.InsertAfter(after, key, value);
            return;
        }
        taken[i] = true;
        inStep = i + 1;
        after = static_cast<long>(i);
        if (text.Value(i) != value)
            editor.Replace(i, value);
    };
    if (from.order.empty()) {
        for (int slot = 0; slot < table.EntryCount(); ++slot)
            place(slot);
    } else {
        for (const int slot : from.order)
            place(slot);
    }
    for (std::size_t i = 0; i < taken.size(); ++i)
        if (!taken[i])
            editor.Delete(i);
    editor.Finish(write);
}

bool ReadOutputTable(const std::string& output, EditedFrom& from) {
    // Reading refuses anything but a regular file (a pipe, a device, a
    // folder), which is then written to as it is.
    if (output == "-")
        return false;
    std::string error;
    return merge3::ReadTableFile(output, from.text, error);
}

bool ReadEditableOutput(const std::string& output, EditedFrom& from) {
    return ReadOutputTable(output, from) && from.text.notTableLine == 0;
}

} // namespace resmerge
