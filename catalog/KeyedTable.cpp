#include "catalog/KeyedTable.h"

#include "catalog/Catalog.h"
#include "table/ResourceReader.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace catalog {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The lines of a record's comment that a note keeps, appended to `note`.
void AppendNote(std::string& note, std::string_view comment) {
    ForEachLine(comment, [&](std::string_view line) {
        while (!line.empty() && (line.front() == '/' || IsBlank(line.front())))
            line.remove_prefix(1);
        while (!line.empty() && IsBlank(line.back()))
            line.remove_suffix(1);
        const bool control = std::any_of(line.begin(), line.end(), [](char c) {
            return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F;
        });
        if (line.empty() || control)
            return;
        if (!note.empty())
            note += '\n';
        note.append(line);
    });
}

} // namespace

std::string_view KeyedTable::CommentOf(std::size_t i) const {
    const auto at =
        std::lower_bound(comments_.begin(), comments_.end(), i,
                         [](const auto& c, std::size_t record) { return c.first < record; });
    return at != comments_.end() && at->first == i ? at->second : std::string_view();
}

long KeyedTable::IndexOf(std::string_view key) const {
    return static_cast<long>(index_.Find(key, KeyOf())) - 1;
}

void KeyedTable::Index() {
    index_.Reserve(count_, KeyOf());
    for (std::size_t i = 0; i < count_; ++i)
        // The first record of the key keeps it.
        records_[i].first = index_.Add(static_cast<std::uint32_t>(i + 1), KeyOf()) == 0;
}

bool KeyedTable::Read(ResourceReader& reader, std::string& error) {
    // The reader takes only regular files, whose size bounds what they give:
    // keys and values are at most its bytes, and a record but the last takes
    // three ("K##").
    const std::size_t size = reader.SizeAtOpen();
    const std::size_t capacity = size + 1;
    const std::size_t records = size / 3 + 1;
    if (!bytes_.Allocate(capacity) || !recordsBlock_.Allocate(records * sizeof(KeyedRecord))) {
        error = "not enough memory";
        return false;
    }
    // KeyedRecord is trivial: the zeroed block holds them as they are.
    records_ = reinterpret_cast<KeyedRecord*>(recordsBlock_.Data());
    std::size_t used = 0;
    bool grew = false;
    reader.KeepComments();
    std::string note;
    while (!reader.AtEnd()) {
        const ResourceRecord record = reader.ReadRecord();
        if (record.Key.empty())
            continue;
        note.clear();
        AppendNote(note, record.Comment);
        // A note is no longer than the comment lines it came of, "/" and
        // line ends left out: the block holds it too.
        const std::size_t need = record.Key.size() + record.Value.size() + note.size();
        if (used + need > capacity || count_ == records) {
            grew = true; // the file grew while it was read
            break;
        }
        char* key = bytes_.Data() + used;
        std::memcpy(key, record.Key.data(), record.Key.size());
        char* value = key + record.Key.size();
        std::memcpy(value, record.Value.data(), record.Value.size());
        if (!note.empty()) {
            char* text = value + record.Value.size();
            std::memcpy(text, note.data(), note.size());
            comments_.emplace_back(count_, std::string_view(text, note.size()));
        }
        used += need;
        records_[count_++] = {{key, record.Key.size()},
                              {value, record.Value.size()},
                              static_cast<long>(record.KeyLine)};
    }
    if (reader.Failed() || grew) {
        error = grew ? std::string("the file changed while it was being read") : reader.ErrorText();
        return false;
    }
    utf8 = reader.Utf8();
    textSize_ = used;
    Index();
    return true;
}

} // namespace catalog
