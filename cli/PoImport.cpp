// po import: a PO file made by po export, and perhaps rewritten by a PO
// editor or gettext's tools since, made a table again: msgctxt the key,
// msgstr the value, and the source text where msgstr is still empty.

#include "catalog/FromTables.h"
#include "catalog/SeenKeys.h"
#include "cli/Escaping.h"
#include "cli/Input.h"
#include "cli/Options.h"
#include "cli/Report.h"
#include "cli/Streams.h"
#include "cli/TableOutput.h"
#include "po/Iconv.h"
#include "po/Reader.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace resmerge {

namespace {

using PoMessage = catalog::Message;
using catalog::State;

// Keys and values into the table's encoding where it is not the PO text's;
// refusals named by line. `from` is the file's text charset, known once
// its messages are read: the conversion opens at the first text.
class Recoding {
public:
    Recoding(const po::Charset& from, const std::optional<po::Charset>& to, const std::string& file)
        : from_(from), to_(to), file_(file) {}

    bool Needed() const {
        return to_ && (from_.IsUtf8() != to_->IsUtf8() || from_.CodePage() != to_->CodePage());
    }
    // False, with the refusal in `refusals`, when `text` has a letter the
    // table's encoding lacks.
    bool Recode(std::string& text, const PoMessage& m, const char* what,
                std::vector<std::string>& refusals) {
        if (!converter_)
            converter_.emplace(from_.GettextName(), to_->GettextName());
        std::string out;
        std::size_t failedAt = 0;
        if (converter_->Convert(text, out, failedAt) != po::Converted::Done) {
            refusals.push_back(Where(file_, static_cast<std::size_t>(m.line)) + "the " + what +
                               " of " + Shown(m.key) + " holds a letter that " +
                               to_->GettextName() + " lacks");
            return false;
        }
        text = std::move(out);
        return true;
    }

private:
    const po::Charset& from_;
    const std::optional<po::Charset>& to_;
    const std::string& file_;
    std::optional<po::Converter> converter_;
};

} // namespace

int PoImport(const Options& options) {
    const std::string& poFile = options.operands[0];
    const std::string poName = ShownName(poFile);
    const std::string notWritten = "; " + OutputName(options.output) + " was not written";
    std::optional<text::TableEncoding> given;
    if (!EncodingOption(options.encoding, given))
        return ExitUsage;
    std::optional<po::Charset> named;
    if (given)
        named = po::Charset::Of(*given);
    Bytes bytes;
    std::string error;
    if (!ReadBytes(poFile, bytes, error)) {
        Message(poName + ": cannot read: " + error + notWritten);
        return ExitFailed;
    }
    // Keys a table cannot hold, or would hold twice, are refused, every one
    // named, before anything is written; a file gettext refuses is told
    // alone, as its later messages were never read.
    po::File file;
    Recoding recoding(file.textCharset, named, poFile);
    catalog::SeenKeys seen(bytes.size / 80 + 1); // an entry of po export takes 80 bytes or more
    std::vector<std::string> refusals;
    EntryTable& table = ProcessTable();
    table.Empty();
    long noRoom = 0;
    EntryTable::Fill fill(table);
    const auto take = [&](PoMessage& m) {
        const auto line = static_cast<std::size_t>(m.line);
        if (const std::optional<std::string> why = catalog::WhyNotAKey(m.key)) {
            refusals.push_back(Where(poFile, line) + *why + ": " + Shown(m.key));
            return;
        }
        if (const long first = seen.Add(m.key, m.line)) {
            refusals.push_back(
                Where(poFile, line) + "the key " + Shown(m.key) + " stands twice, first at " +
                At(poFile, static_cast<std::size_t>(first)) + ": a table holds a key once");
            return;
        }
        if (m.state == State::Obsolete && options.dropObsolete)
            return;
        if (m.state == State::Untranslated && po::HasNote(m, catalog::NotInTable))
            return; // still to translate, and the table never had it
        // The translation, or where there is none yet, the source text.
        std::string& value = m.state == State::Untranslated ? m.source : m.translation;
        if (recoding.Needed() && (!recoding.Recode(m.key, m, "key", refusals) ||
                                  !recoding.Recode(value, m, "value", refusals)))
            return;
        if (refusals.empty() && !fill.Store(m.key, value))
            ++noRoom;
    };
    po::Problem problem;
    const bool read = po::Read(bytes.View(), file, problem, take);
    fill.Finish();
    bytes = Bytes();
    if (!read) {
        Err().Line(Where(poFile, static_cast<std::size_t>(problem.line)) + problem.text);
        Message(poName + ": not a PO file that can be read" + notWritten);
        return ExitFailed;
    }
    const bool told = options.verbosity != Verbosity::Quiet;
    if (told)
        for (const long line : file.withoutContext)
            Err().Line(Where(poFile, static_cast<std::size_t>(line)) +
                       "an entry without msgctxt names no key; left out");
    for (const std::string& refusal : refusals)
        Err().Line(refusal);
    const bool refused = !refusals.empty();
    if (refused) {
        Message(poName + ": holds what a table cannot" + notWritten);
        return ExitFailed;
    }
    if (noRoom > 0) {
        Message(poName + ": " + TableFull(noRoom) + (options.allowFull ? "" : notWritten));
        if (!options.allowFull)
            return ExitFailed;
    }
    LogLines log(told, true);
    return WriteTable(table, options.output, options.dryRun, log) ? ExitOk : ExitFailed;
}

} // namespace resmerge
