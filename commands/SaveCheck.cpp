#include "commands/SaveCheck.h"

#include <cstring>

namespace {

constexpr char CtrlZ = '\x1A';

bool Holds(const std::string& text, char c) {
    return std::memchr(text.data(), c, text.size()) != nullptr;
}

// Names the characters of `text` that cut a record short, or "" for none.
std::string Breakers(const std::string& text) {
    const bool hash = Holds(text, '#');
    const bool ctrlZ = Holds(text, CtrlZ);
    if (hash && ctrlZ)
        return "\"#\" and Ctrl-Z";
    if (hash)
        return "\"#\"";
    if (ctrlZ)
        return "Ctrl-Z";
    return {};
}

bool StartsWithBlank(const std::string& value) {
    if (value.empty())
        return false;
    const char c = value.front();
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

void CheckRecord(const std::string& key, const std::string& value, SaveCheck& check) {
    const std::string inKey = Breakers(key);
    const std::string inValue = Breakers(value);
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
    if (StartsWithBlank(value)) {
        check.warnings.push_back("Warning: the value of " + key +
                                 " starts with a blank, tab or line break, "
                                 "which is dropped when the file is read again");
    } else if (Holds(value, '\r') || Holds(key, '\r')) {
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
