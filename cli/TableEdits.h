#pragma once

#include "merge3/TableText.h"
#include "table/EntryTable.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A table a command made from one it was given, written as edits of the
// given table's bytes, so that its comments, blank lines and line ends stay
// and a review of the change shows only what changed.
namespace resmerge {

struct EditedFrom {
    merge3::TableText text;
    // The slots of the new table in the order that places the records the
    // given one lacks: each goes after the record before it here. Empty:
    // the slots' own order.
    std::vector<int> order;
    // The slots known to hold keys the given table lacks (by slot; empty:
    // none known), placed without a look for them.
    std::vector<bool> added;
};

// The bytes of `from` edited to hold the records of `table`: the n-th
// record of a key to the n-th record of that key in the given table, a
// changed value replaced, a record the table no longer holds deleted with
// its line, and a new one on a line of its own in the given table's line
// ends; handed to `write` in pieces.
void WriteEdited(const EditedFrom& from, const EntryTable& table,
                 const std::function<void(std::string_view)>& write);

// The given table, when `output` is a table that can be edited: an
// existing regular file that reads as a table. Otherwise nothing, and the
// output is written from nothing.
bool ReadEditableOutput(const std::string& output, EditedFrom& from);
// The output as the one reader reads it, editable or not (a key with a
// blank, a record without a key); false where it is no file to read.
bool ReadOutputTable(const std::string& output, EditedFrom& from);

} // namespace resmerge
