// po import: a PO file made by po export, and perhaps rewritten by a PO
// editor or gettext's tools since, made a table again: msgctxt the key,
// msgstr the value, and the source text where msgstr is still empty.

#include "catalog/FromTables.h"
#include "cli/Escaping.h"
#include "cli/Input.h"
#include "cli/Options.h"
#include "cli/Streams.h"
#include "cli/TableOutput.h"
#include "po/Iconv.h"
#include "po/Reader.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace resmerge {

namespace {

using PoMessage = catalog::Message;
using catalog::State;

// Keys and values into the table's encoding where it is not the PO text's;
// refusals named by line.
class Recoding {
public:
    Recoding(const po::Charset& from, const po::Charset& to, const std::string& where)
        : from_(from.GettextName()), to_(to.GettextName()), where_(where),
          needed_(from.IsUtf8() != to.IsUtf8() || from.CodePage() != to.CodePage()) {}

    bool Needed() const { return needed_; }
    // False, told, when `text` has a letter the table's encoding lacks.
    bool Recode(std::string& text, const PoMessage& m, const char* what) {
        std::string out;
        std::size_t failedAt = 0;
        if (po::Convert(text, from_, to_, out, failedAt) != po::Converted::Done) {
            Err().Line(where_ + std::to_string(m.line) + ": the " + what + " of " + Shown(m.key) +
                       " holds a letter that " + to_ + " lacks");
            return false;
        }
        text = std::move(out);
        return true;
    }

private:
    std::string from_, to_, where_;
    bool needed_;
};

} // namespace

int PoImport(const Options& options) {
    const std::string& poFile = options.operands[0];
    const std::string poName = ShownName(poFile);
    const std::string notWritten = "; " + OutputName(options.output) + " was not written";
    std::optional<po::Charset> named;
    if (!options.encoding.empty()) {
        named = po::Charset::Named(options.encoding);
        if (!named) {
            Message("unknown encoding '" + Shown(options.encoding) +
                    "': give UTF-8 or a Windows code page such as CP1251");
            return ExitUsage;
        }
    }
    Bytes bytes;
    std::string error;
    if (!ReadBytes(poFile, bytes, error)) {
        Message(poName + ": cannot read: " + error + notWritten);
        return ExitFailed;
    }
    po::File file;
    po::Problem problem;
    if (!po::Read(bytes.View(), file, problem)) {
        Err().Line(poName + ":" + std::to_string(problem.line) + ": " + problem.text);
        Message(poName + ": not a PO file that can be read" + notWritten);
        return ExitFailed;
    }
    bytes = Bytes(); // the messages hold what they need of it
    const bool told = options.verbosity != Verbosity::Quiet;
    if (told)
        for (const long line : file.withoutContext)
            Err().Line(poName + ":" + std::to_string(line) +
                       ": an entry without msgctxt names no key; left out");

    // Keys a table cannot hold, or would hold twice, are refused, every one
    // named, before anything is written.
    const std::string where = poName + ":";
    bool refused = false;
    // Open addressing over the messages: a node per key cost po import a
    // tenth of its instructions in allocations.
    std::size_t cells = 16;
    while (cells < file.messages.size() * 2)
        cells *= 2;
    std::vector<std::uint32_t> firstOfKey(cells, 0); // message + 1; 0 empty
    for (std::size_t i = 0; i < file.messages.size(); ++i) {
        const PoMessage& m = file.messages[i];
        if (const std::optional<std::string> why = catalog::WhyNotAKey(m.key)) {
            Err().Line(where + std::to_string(m.line) + ": " + *why + ": " + Shown(m.key));
            refused = true;
            continue;
        }
        std::size_t at = std::hash<std::string_view>()(m.key) & (cells - 1);
        while (firstOfKey[at] != 0 && file.messages[firstOfKey[at] - 1].key != m.key)
            at = (at + 1) & (cells - 1);
        if (firstOfKey[at] == 0) {
            firstOfKey[at] = static_cast<std::uint32_t>(i + 1);
            continue;
        }
        Err().Line(where + std::to_string(m.line) + ": the key " + Shown(m.key) +
                   " stands twice, first at " + where +
                   std::to_string(file.messages[firstOfKey[at] - 1].line) +
                   ": a table holds a key once");
        refused = true;
    }
    Recoding recoding(file.textCharset, named ? *named : file.textCharset, where);
    EntryTable& table = ProcessTable();
    table.Empty();
    long noRoom = 0;
    {
        EntryTable::Fill fill(table);
        for (PoMessage& m : file.messages) {
            if (m.state == State::Obsolete && options.dropObsolete)
                continue;
            if (m.state == State::Untranslated && po::HasNote(m, catalog::NotInTable))
                continue; // still to translate, and the table never had it
            // The translation, or where there is none yet, the source text.
            std::string value =
                std::move(m.state == State::Untranslated ? m.source : m.translation);
            if (recoding.Needed() &&
                (!recoding.Recode(m.key, m, "key") || !recoding.Recode(value, m, "value"))) {
                refused = true;
                continue;
            }
            if (!refused && !fill.Store(std::move(m.key), std::move(value)))
                ++noRoom;
        }
    }
    if (refused) {
        Message(poName + ": holds what a table cannot" + notWritten);
        return ExitFailed;
    }
    if (noRoom > 0) {
        Message(poName + ": " + std::to_string(noRoom) +
                (noRoom == 1 ? " record was" : " records were") +
                " not stored: the table holds at most " + std::to_string(EntryTable::MaxEntries) +
                " entries" + (options.allowFull ? "" : notWritten));
        if (!options.allowFull)
            return ExitFailed;
    }
    LogLines log(told, true);
    return WriteTable(table, options.output, options.dryRun, log) ? ExitOk : ExitFailed;
}

} // namespace resmerge
