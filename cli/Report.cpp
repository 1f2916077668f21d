/*
 * Builds the wording that several commands share: places in a file, counts, failed reads, an
 * unknown encoding and repeated keys. ReadWhole and EncodingOption report through Message and
 * return whether the command can go on, while the other functions only return text for the caller
 * to use.
 */
#include "cli/Report.h"

#include "cli/Escaping.h"
#include "cli/Streams.h"
#include "table/EntryTable.h"

namespace resmerge {

std::string At(const std::string& file, std::size_t line) {
    return ShownName(file) + ":" + std::to_string(line);
}

std::string Where(const std::string& file, std::size_t line) {
    return At(file, line) + ": ";
}

std::string Plural(long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string TableFull(long dropped) {
    return Plural(dropped, "record was", "records were") + " not stored: the table holds at most " +
           std::to_string(EntryTable::MaxEntries) + " entries";
}

// Only the two statuses tested here count as a file not brought in; any other gives true without a
// message.
bool ReadWhole(const commands::Outcome& outcome, const std::string& given,
               const std::string& consequence) {
    using Status = commands::Outcome::Status;
    if (outcome.status == Status::CannotOpen) {
        Message(ShownName(given) + ": cannot open for reading: " + outcome.reason + consequence);
        return false;
    }
    if (outcome.status == Status::ReadFailed) {
        Message(ShownName(given) + ": reading failed: " + outcome.reason + consequence);
        return false;
    }
    return true;
}

bool EncodingOption(const std::string& given, std::optional<text::TableEncoding>& named) {
    // Cleared first, so an empty `given` returns true with no encoding rather than one left from
    // before.
    named.reset();
    if (given.empty())
        return true;
    named = text::TableEncoding::Named(given);
    if (!named)
        Message("unknown encoding '" + Shown(given) +
                "': give UTF-8 or a Windows code page such as CP1251");
    return named.has_value();
}

std::vector<std::string> KeysTwice(const catalog::KeyedTable& table, std::string_view format) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < table.size(); ++i) {
        // The first record of a key is passed over, so a key held three times gives two lines, one
        // for each later record.
        if (table.IsFirst(i))
            continue;
        const catalog::KeyedRecord& r = table[i];
        lines.push_back(Where(table.given, static_cast<std::size_t>(r.line)) + "the key " +
                        Shown(r.key) + " stands twice, first at " +
                        Where(table.given, static_cast<std::size_t>(table.Find(r.key)->line)) +
                        std::string(format) + " holds a key once");
    }
    return lines;
}

} // namespace resmerge
