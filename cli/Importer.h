#pragma once

#include "catalog/Catalog.h"
#include "catalog/SeenKeys.h"
#include "cli/Options.h"
#include "cli/TableEdits.h"
#include "merge3/RecordIndex.h"
#include "table/EntryTable.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The one way from an exchange format back to a table. A format's reader
// hands each message it reads (key, source, translation, state, note, line)
// to an Importer, which applies every rule once, for every format: what a
// table can hold as a key and a value, a key held twice, obsolete keys,
// keys new to the table, untranslated keys, a full table; then writes the
// table, as edits of the output where that is a table already.
namespace resmerge {

class Importer {
public:
    // A text of the format in the table's encoding, in place. False where
    // the encoding lacks a letter of it, with the letter in `lacking` where
    // the format can tell which (else 0).
    using Recode = std::function<bool(std::string& text, char32_t& lacking)>;

    // `file` is the exchange file, named in messages; `expectedKeys` how
    // many messages it may hold, for the room kept from the start.
    Importer(const Options& options, const std::string& file, std::size_t expectedKeys);
    Importer(const Importer&) = delete;
    Importer& operator=(const Importer&) = delete;
    ~Importer();

    // Where the format's texts are not in the table's encoding: how to
    // convert them, and the encoding's name for messages.
    void SetRecoding(Recode recode, std::string encoding);

    void Take(catalog::Message& message);
    // Once a refusal: nothing will be written, the reader only looks for
    // more to tell.
    bool Refused() const { return !refusals_.empty(); }
    void Refuse(std::size_t line, const std::string& why);

    // Once the reader has read the whole file: tells what was refused or
    // found no room, and writes the table. The command's exit status.
    int Finish();
    // The output's name in " was not written" words, for the reader's own
    // failures.
    std::string NotWritten() const;

private:
    bool InTableEncoding(std::string& text, const catalog::Message& m, const char* what);

    // The value the output table has for `key` (in the table's encoding),
    // or nullptr.
    std::optional<std::string_view> ValueHad(std::string_view key);

    const Options& options_;
    const std::string& file_;
    // The output as it stands, when it is a table: edited in the end, and
    // what a guess leaves standing.
    EditedFrom given_;
    bool read_ = false, edit_ = false;
    std::optional<merge3::RecordIndex> givenIndex_;
    long guessesKept_ = 0, guessesLeftOut_ = 0;
    EntryTable& table_;
    std::optional<EntryTable::Fill> fill_;
    catalog::SeenKeys seen_;
    Recode recode_;
    std::string encoding_;
    std::vector<std::string> refusals_;
    long noRoom_ = 0;
};

} // namespace resmerge
