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

} // namespace resmerge
