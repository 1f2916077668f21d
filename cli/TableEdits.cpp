#include "cli/TableEdits.h"

#include "merge3/RecordIndex.h"
#include "merge3/TableEditor.h"

#include <string_view>
#include <sys/stat.h>

namespace resmerge {

namespace {

constexpr std::string_view Bom = "\xEF\xBB\xBF";

} // namespace

std::string EditedBytes(const EditedFrom& from, const EntryTable& table) {
    const merge3::TableText& text = from.text;
    const merge3::RecordIndex index(text);
    merge3::TableEditor editor(text, merge3::LineEndOf(text));
    // Which of the given records a record of the table already stands for.
    std::vector<bool> taken(text.records.size(), false);
    long after = merge3::TableEditor::AtStart;
    const auto place = [&](int slot) {
        std::string_view key = table.Keys()[slot];
        const std::string_view value = table.Values()[slot];
        // The table's Load reads a byte-order mark into the first key, where
        // the given table keeps it as the file's.
        if (text.bodyStart > 0 && key.starts_with(Bom))
            key.remove_prefix(Bom.size());
        std::uint32_t i = index.First(key);
        while (i != merge3::RecordIndex::None && taken[i])
            i = index.Next(i);
        if (i == merge3::RecordIndex::None) {
            editor.InsertAfter(after, key, value);
            return;
        }
        taken[i] = true;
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
    return editor.Finish();
}

bool ReadEditableOutput(const std::string& output, EditedFrom& from) {
    struct stat info {};
    if (output == "-" || ::stat(output.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    std::string error;
    return merge3::ReadTableFile(output, from.text, error) && from.text.notTableLine == 0;
}

} // namespace resmerge
