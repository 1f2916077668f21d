#pragma once

#include <string>

// A list of text lines a command can append to and empty: the window's key
// list and log, or anything else that collects lines.
class LineList {
public:
    virtual ~LineList() = default;
    virtual void Clear() = 0;
    virtual void AddItem(const std::string& line) = 0;
    // A line with the reason behind it, for lists that can show it on
    // demand (the window's log, as the line's tip); others keep the line.
    virtual void AddItemWithReason(const std::string& line, const std::string& reason) {
        (void)reason;
        AddItem(line);
    }
    // A line of ours that names a file: the name's bytes are the file
    // system's, not the table's, and a list that shows the table's bytes in
    // its code page shows this line as the file system's text.
    virtual void AddFileLine(const std::string& line, const std::string& reason = {}) {
        if (reason.empty())
            AddItem(line);
        else
            AddItemWithReason(line, reason);
    }
    // False for a list that throws its lines away: the commands then do not
    // build the lines they would add, which on a large file is most of a
    // merge's work besides reading.
    virtual bool WantsLines() const { return true; }
};
