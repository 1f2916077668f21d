#pragma once

#include <string>

// A list of text lines a command can append to and empty: the window's key
// list and log, or anything else that collects lines.
class LineList {
public:
    virtual ~LineList() = default;
    virtual void Clear() = 0;
    virtual void AddItem(const std::string& line) = 0;
    // False for a list that throws its lines away: the commands then do not
    // build the lines they would add, which on a large file is most of a
    // merge's work besides reading.
    virtual bool WantsLines() const { return true; }
};
