#pragma once

#include "catalog/Catalog.h"
#include "catalog/FromTables.h"
#include "catalog/KeyedTable.h"
#include "cli/Options.h"
#include "memory/Memory.h"
#include "text/TableEncoding.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The one way from a table to an exchange format. The driver reads the
// table, its source and previous source, chooses the encoding, lists keys
// held twice, refuses with FILE:LINE what the format cannot carry, and
// writes the file in pieces with the care a table is saved with (or, in a
// dry run, nowhere); a format brings only its writer.
namespace resmerge {

// The tables an export is made of, and the encoding of their texts: as
// read, and as the file is to take them (--encoding, else as read).
struct ExportTables {
    catalog::KeyedTable table, source, previous;
    text::TableEncoding read = text::TableEncoding::Utf8();
    text::TableEncoding encoding = text::TableEncoding::Utf8();
};

// A format's writer, in the shape every format has: what it cannot carry,
// then the file's beginning, each message, its end.
class FormatWriter {
public:
    enum class Field { Key, Source, PreviousSource, Translation };
    struct Finding {
        Field field;
        std::string why;      // "holds bytes that are not Windows-1251"
        bool warning = false; // written all the same, and told
    };

    virtual ~FormatWriter() = default;
    // "a PO file", for the words of a refusal.
    virtual std::string Name() const = 0;
    // Whether any message could be refused: false lets the driver skip a
    // look at every message where the tables' texts were checked on read.
    virtual bool MayRefuse(const ExportTables&) const { return true; }
    virtual std::vector<Finding> Check(const catalog::Message& m,
                                       const catalog::Origin& origin) = 0;
    virtual void Begin(std::string& out) = 0;
    // Appends a message Check took, with the translation memory's best
    // suggestion for it where it is untranslated and one was asked for
    // (nullptr: none); a warning about it, if any, to be told at its line in
    // the table.
    virtual std::optional<std::string> Append(std::string& out, const catalog::Message& m,
                                              const memory::Suggestion* suggestion) = 0;
    virtual void End(std::string& out) = 0;
};

// The export, for a format whose writer `make` makes once the tables are
// read. The command's exit status.
int Export(const Options& options,
           const std::function<std::unique_ptr<FormatWriter>(const ExportTables&)>& make);

} // namespace resmerge
