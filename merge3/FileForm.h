#pragma once

#include "merge3/TableText.h"

#include <optional>
#include <string>

// What a table's file is besides its records: its line ends, a byte-order
// mark, the encoding of its letters. A side may change them all at once (an
// editor that saves CR LF as LF, a team moving from Windows-1251 to UTF-8),
// and the merge must neither undo that nor mix the other side's records
// into the file in the old form. Each merges three ways, as a value does.
namespace merge3 {

struct FileForm {
    // Unknown: no line end, or both kinds; fits any.
    enum class LineEnds { Unknown, Lf, CrLf } lineEnds = LineEnds::Unknown;
    bool bom = false;
    // Ascii: no letter above it, so in either encoding alike.
    enum class Letters { Ascii, Utf8, CodePage } letters = Letters::Ascii;
};

FileForm FormOf(const TableText& table);

// The three sides, each in the form the merge writes, read anew where that
// changed its bytes.
struct AgreedForm {
    const TableText* base;
    const TableText* ours;
    const TableText* theirs;
    // Why the sides cannot agree (both changed one property differently, or
    // a side's letters have no bytes in the encoding the other moved to);
    // empty when they did.
    std::string conflict;
    std::optional<TableText> converted[3]; // owns what base, ours and theirs point to
};

// `labels` name BASE, OURS and THEIRS in the conflict's words.
void AgreeOnForm(const TableText& base, const TableText& ours, const TableText& theirs,
                 const std::string (&labels)[3], AgreedForm& agreed);

} // namespace merge3
