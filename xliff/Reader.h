#pragma once

#include "xliff/Format.h"

#include <cstddef>
#include <functional>
#include <string>

// Reads an XLIFF 1.2 or 2.0 file unit by unit, on expat. XLIFF needs no DTD,
// so a file that has one is refused before any of it is used: no entity is
// declared, expanded or fetched. The file streams through in pieces; what
// is kept of it is bounded (the text of one unit, the ids seen), so a huge or
// hostile file costs time in proportion to its size and little memory.
namespace xliff {

struct Limits {
    std::size_t depth = 256;        // elements inside one another
    std::size_t text = 32u << 20;   // the bytes of one source, target or note
    std::size_t markup = 16u << 20; // the bytes of one tag, comment or declaration
};

class Reader {
public:
    explicit Reader(Limits limits = {}) : limits_(limits) {}

    // Reads the file open on `fd` (any kind) to its end, handing each unit to
    // `fn` as a message in UTF-8: the key (1.2: resname, else id; 2.0: name,
    // else id), the source text, the target as the translation and the state
    // the file gives it; comment is NotInTable where the unit is marked so.
    // `fn` returns false to stop. False when the file is not XLIFF that can
    // be read, with Error() and ErrorLine() saying where; a read error too
    // (ErrorLine() 0).
    bool Read(int fd, const std::function<bool(Message&)>& fn);

    const std::string& Error() const { return error_; }
    long ErrorLine() const { return errorLine_; }
    Version FileVersion() const { return version_; }
    // The table's encoding as the file names it ("Windows-1251"); empty when
    // it names none.
    const std::string& TableEncoding() const { return tableEncoding_; }

private:
    friend struct ReaderState;
    Limits limits_;
    std::string error_;
    long errorLine_ = 0;
    Version version_ = Version::V2_0;
    std::string tableEncoding_;
};

} // namespace xliff
