#include "catalog/FromTables.h"

#include "table/RecordFormat.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace catalog {

Standing Compare(std::optional<std::string_view> value, std::optional<std::string_view> source,
                 std::optional<std::string_view> previous) {
    const bool changed = source && previous && *source != *previous;
    if (!source)
        return {State::Obsolete, false};
    if (!value || *value == *source)
        return {State::Untranslated, changed};
    // An empty value is a translation all the same; it cannot be marked
    // fuzzy, as a format shows an empty translation as one still to do.
    if (changed && !value->empty())
        return {State::Fuzzy, true};
    return {State::Translated, changed};
}

void ForEachMessage(const KeyedTable& table, const KeyedTable& source, const KeyedTable& previous,
                    const std::function<void(const Message&, const Origin&)>& fn) {
    Message m;
    const auto text = [](const KeyedRecord* r) {
        return r == nullptr ? std::nullopt : std::optional<std::string_view>(r->value);
    };
    // The keys only the source has, each after the table's record of the
    // key before it in the source (-1: before all of them), in the
    // source's order.
    std::vector<std::pair<long, std::size_t>> added;
    long held = -1;
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (!source.IsFirst(i))
            continue;
        const long at = table.IndexOf(source[i].key);
        if (at >= 0)
            held = at;
        else
            added.emplace_back(held, i);
    }
    std::stable_sort(added.begin(), added.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    auto next = added.begin();
    const auto addUpTo = [&](long anchor) {
        for (; next != added.end() && next->first == anchor; ++next) {
            const KeyedRecord& r = source[next->second];
            m.key = r.key;
            m.state = State::Untranslated;
            m.line = r.line;
            m.comment = NotInTable;
            m.hasPrevious = false;
            m.previousSource.clear();
            m.source = r.value;
            m.translation.clear();
            fn(m, {&source, &r});
        }
    };
    addUpTo(-1);
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (!table.IsFirst(i))
            continue;
        const KeyedRecord& r = table[i];
        const KeyedRecord* now = source.Find(r.key);
        const KeyedRecord* before = previous.Find(r.key);
        const Standing standing = Compare(r.value, text(now), text(before));
        m.key = r.key;
        m.state = standing.state;
        m.line = r.line;
        m.comment.assign(table.CommentOf(i));
        m.hasPrevious = standing.sourceChanged;
        m.previousSource.assign(standing.sourceChanged ? before->value : std::string_view());
        // An obsolete key keeps the text it was translated from, where known.
        m.source = now != nullptr ? now->value : before != nullptr ? before->value : r.value;
        m.translation.assign(m.state == State::Untranslated ? std::string_view() : r.value);
        fn(m, {&table, &r});
        addUpTo(static_cast<long>(i));
    }
}

} // namespace catalog
