#include "commands/SaveCheck.h"

#include "table/RecordFormat.h"

namespace {

using record_format::FieldLoss;

// Names the characters that cut a record short, or "" for none.
std::string Breakers(const FieldLoss& loss) {
    if (loss.fieldEnd && loss.inputEnd)
        return "\"#\" and Ctrl-Z";
    if (loss.fieldEnd)
        return "\"#\"";
    if (loss.inputEnd)
        return "Ctrl-Z";
    return {};
}

} // namespace

void CheckRecord(const std::string& key, const std::string& value, SaveCheck& check) {
    // Which bytes are lost is the format's business; here they are only worded.
    const FieldLoss keyLoss = record_format::LossOf(key, true);
    const FieldLoss valueLoss = record_format::LossOf(value, false);
    if (!keyLoss.Any() && !valueLoss.Any())
        return;
    const std::string inKey = Breakers(keyLoss);
    const std::string inValue = Breakers(valueLoss);
    if (!inKey.empty() || !inValue.empty()) {
        std::string line = "Not saved: ";
        if (!inKey.empty())
            line += "the key " + key + " holds " + inKey;
        if (!inKey.empty() && !inValue.empty())
            line += " and ";
        if (!inValue.empty())
            line += (inKey.empty() ? "the value of " + key : std::string("its value")) + " holds " +
                    inValue;
        line += ", which the file format cannot store";
        check.refusals.push_back(std::move(line));
        return;
    }
    if (valueLoss.leadingBlank) {
        check.warnings.push_back("Warning: the value of " + key +
                                 " starts with a blank, tab or line break, "
                                 "which is dropped when the file is read again");
    } else if (valueLoss.droppedByte || keyLoss.droppedByte) {
        check.warnings.push_back("Warning: " + key +
                                 " holds a carriage return, which is dropped when the file is "
                                 "read again");
    }
}

SaveCheck CheckTable(const EntryTable& table) {
    SaveCheck check;
    table.ForEachFilled(
        [&](const std::string& key, const std::string& value) { CheckRecord(key, value, check); });
    return check;
}
