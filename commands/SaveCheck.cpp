#include "commands/SaveCheck.h"

#include "table/FieldLoss.h"

using record_format::FieldLoss;

void CheckRecord(const std::string& key, const std::string& value, SaveCheck& check) {
    // Which bytes are lost is the format's business; here they are only worded.
    const FieldLoss keyLoss = record_format::LossOf(key, true);
    const FieldLoss valueLoss = record_format::LossOf(value, false);
    if (!keyLoss.Any() && !valueLoss.Any())
        return;
    const std::string inKey = record_format::Breakers(keyLoss);
    const std::string inValue = record_format::Breakers(valueLoss);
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
        check.warnings.push_back(std::string(record_format::LeadingBlankDropped) + ": " + key);
    } else if (valueLoss.droppedByte || keyLoss.droppedByte) {
        check.warnings.push_back(std::string(record_format::CrDropped) + ": " + key);
    }
}

SaveCheck CheckTable(const EntryTable& table) {
    SaveCheck check;
    table.ForEachFilled(
        [&](const std::string& key, const std::string& value) { CheckRecord(key, value, check); });
    return check;
}
