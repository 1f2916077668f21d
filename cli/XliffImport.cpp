// xliff import: an XLIFF file made by xliff export, and perhaps rewritten by
// a translation tool since, made a table again: each unit's key with its
// target, or its source text where it has none yet.

#include "catalog/FromTables.h"
#include "catalog/SeenKeys.h"
#include "cli/Escaping.h"
#include "cli/Input.h"
#include "cli/Options.h"
#include "cli/Report.h"
#include "cli/Streams.h"
#include "cli/TableOutput.h"
#include "text/TableCodec.h"
#include "xliff/Reader.h"

#include <cstdio>
#include <optional>
#include <unistd.h>
#include <vector>

namespace resmerge {

namespace {

std::string Hex(char32_t c) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "U+%04X", static_cast<unsigned>(c));
    return digits;
}

} // namespace

int XliffImport(const Options& options) {
    const std::string& file = options.operands[0];
    const std::string fileName = ShownName(file);
    const std::string notWritten = "; " + OutputName(options.output) + " was not written";
    std::optional<text::TableEncoding> named;
    if (!EncodingOption(options.encoding, named))
        return ExitUsage;
    std::string error;
    std::size_t size = 0;
    // Read as it streams in: a file of any size costs the memory of one unit.
    const int fd = OpenInputFile(file, size, error);
    if (fd < 0) {
        Message(fileName + ": cannot read: " + error + notWritten);
        return ExitFailed;
    }

    EntryTable& table = ProcessTable();
    table.Empty();
    long noRoom = 0;
    std::vector<std::string> refusals;
    catalog::SeenKeys seen(size / 200 + 1); // a unit of xliff export takes 200 bytes or more
    std::optional<text::TableCodec> text;
    xliff::Reader reader;
    bool read = false;
    {
        EntryTable::Fill fill(table);
        read = reader.Read(fd, [&](xliff::Message& m) {
            if (!text) {
                // The file names the table's encoding before its first unit.
                std::optional<text::TableEncoding> encoding = named;
                if (!encoding && !reader.TableEncoding().empty()) {
                    encoding = text::TableEncoding::Named(reader.TableEncoding());
                    if (!encoding) {
                        refusals.push_back(Where(file, static_cast<std::size_t>(m.line)) +
                                           "the file names the table's encoding \"" +
                                           Shown(reader.TableEncoding(), true) +
                                           "\", which resmerge does not know: give --encoding");
                        return false;
                    }
                }
                text.emplace(encoding.value_or(text::TableEncoding::Utf8()));
            }
            const auto where = [&] { return Where(file, static_cast<std::size_t>(m.line)); };
            if (m.state == xliff::State::Obsolete && options.dropObsolete)
                return true;
            // Still to translate, and the table never had it.
            if (m.state == xliff::State::Untranslated && m.comment == xliff::NotInTable)
                return true;
            std::string key, value;
            char32_t lacking = 0;
            if (!text->FromUtf8(m.key, key, lacking)) {
                refusals.push_back(where() + "the key " + Shown(m.key) + " holds " + Hex(lacking) +
                                   ", which " + text->Name() + " lacks");
                return true;
            }
            const std::string& taken =
                m.state == xliff::State::Untranslated ? m.source : m.translation;
            if (!text->FromUtf8(taken, value, lacking)) {
                refusals.push_back(where() + "the value of " + Shown(m.key) + " holds " +
                                   Hex(lacking) + ", which " + text->Name() + " lacks");
                return true;
            }
            if (const std::optional<std::string> why = catalog::WhyNotAKey(key)) {
                refusals.push_back(where() + *why + ": " + Shown(key));
                return true;
            }
            if (const std::optional<std::string> why = catalog::WhyNotAValue(value)) {
                refusals.push_back(where() + "the value of " + Shown(key) + " " + *why);
                return true;
            }
            if (const long first = seen.Add(key, m.line)) {
                refusals.push_back(where() + "the key " + Shown(key) + " stands twice, first at " +
                                   At(file, static_cast<std::size_t>(first)) +
                                   ": a table holds a key once");
                return true;
            }
            if (!refusals.empty())
                return true; // nothing will be written: only look for more
            if (!fill.Store(std::move(key), std::move(value)))
                ++noRoom;
            return true;
        });
    }
    ::close(fd);
    if (!read && reader.Error().empty() && !refusals.empty())
        read = true; // stopped by a refusal, told below
    if (!read) {
        if (reader.ErrorLine() == 0)
            Message(fileName + ": cannot read: " + reader.Error() + notWritten);
        else
            Message(Where(file, static_cast<std::size_t>(reader.ErrorLine())) + reader.Error() +
                    ": not an XLIFF file that can be read" + notWritten);
        return ExitFailed;
    }
    if (!refusals.empty()) {
        for (const std::string& line : refusals)
            Err().Line(line);
        Message(fileName + ": holds what the table cannot" + notWritten);
        return ExitFailed;
    }
    if (noRoom > 0) {
        Message(fileName + ": " + TableFull(noRoom) + (options.allowFull ? "" : notWritten));
        if (!options.allowFull)
            return ExitFailed;
    }
    LogLines log(options.verbosity != Verbosity::Quiet, true);
    return WriteTable(table, options.output, options.dryRun, log) ? ExitOk : ExitFailed;
}

} // namespace resmerge
