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
    // Each line gives the reason first and the key last: the log is narrow,
    // and a key can be long.
    if (!inKey.empty() || !inValue.empty()) {
        std::string line = "Not saved, the file format cannot store ";
        if (!inKey.empty())
            line += inKey + " in a key";
        if (!inKey.empty() && !inValue.empty())
            line += " or ";
        if (!inValue.empty())
            line += inValue + " in a value";
        check.refusals.push_back(line + ": " + key);
        return;
    }
    if (valueLoss.leadingBlank) {
        check.warnings.push_back("Warning: a blank, tab or line break that starts a value is "
                                 "dropped when the file is read again: " +
                                 key);
    } else if (valueLoss.droppedByte || keyLoss.droppedByte) {
        check.warnings.push_back(
            "Warning: a carriage return is dropped when the file is read again: " + key);
    }
}

SaveCheck CheckTable(const EntryTable& table) {
    SaveCheck check;
    table.ForEachFilled(
        [&](const std::string& key, const std::string& value) { CheckRecord(key, value, check); });
    return check;
}
