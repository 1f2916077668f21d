#include "cli/Exporter.h"

#include "cli/Escaping.h"
#include "cli/Input.h"
#include "cli/MemoryFrom.h"
#include "cli/Report.h"
#include "cli/Streams.h"
#include "cli/TableOutput.h"
#include "save/Save.h"
#include "text/CodePageDetection.h"

#include <algorithm>

namespace resmerge {

namespace {

using catalog::KeyedTable;
using catalog::Origin;
using catalog::State;
using Field = FormatWriter::Field;

// The file and line that hold a field of a message.
std::string WhereField(Field field, const catalog::Message& m, const Origin& origin,
                       const ExportTables& t) {
    const KeyedTable* file = origin.file;
    const catalog::KeyedRecord* record = origin.record;
    if (field == Field::PreviousSource ||
        (field == Field::Source && m.state == State::Obsolete && t.previous.Find(m.key))) {
        file = &t.previous;
        record = t.previous.Find(m.key);
    } else if (field == Field::Source && t.source.Find(m.key)) {
        file = &t.source;
        record = t.source.Find(m.key);
    }
    return Where(file->given, static_cast<std::size_t>(record->line));
}

std::string FieldName(Field field, const catalog::Message& m) {
    switch (field) {
    case Field::Key:
        return "the key " + Shown(m.key);
    case Field::Source:
        return "the source text of " + Shown(m.key);
    case Field::PreviousSource:
        return "the previous source text of " + Shown(m.key);
    case Field::Translation:
        return "the value of " + Shown(m.key);
    }
    return {};
}

// A dry run's output: nothing.
class Nowhere final : public save::Sink {
public:
    void Write(std::string_view) override {}
};

// The code page of tables that are not UTF-8, where no --encoding names it:
// the locale's where it names one, else the one detected, told in the
// report; false, told, where nothing can say.
bool LegacyCodePage(const ExportTables& t, const Options& options, text::TableEncoding& read) {
    std::string bytes;
    std::string names;
    std::vector<std::string_view> seen;
    for (const catalog::KeyedTable* table : {&t.table, &t.source, &t.previous}) {
        if (table->given.empty() || text::TableEncoding::Of(table->utf8).IsUtf8() ||
            std::find(seen.begin(), seen.end(), table->given) != seen.end())
            continue;
        seen.push_back(table->given);
        // Values a line each: run together with their keys, the words
        // read as another code page's (Windows-1251 as IBM852).
        for (const catalog::KeyedRecord& record : *table) {
            bytes.append(record.value);
            bytes += '\n';
        }
        names += (names.empty() ? "" : ", ") + ShownName(table->given);
    }
    const text::CodePageChoice choice = text::ChooseCodePage(bytes);
    if (!choice.encoding) {
        Message(names + ": not UTF-8, and " + choice.why + ": name its encoding with --encoding");
        return false;
    }
    read = *choice.encoding;
    if (!choice.why.empty() && options.verbosity != Verbosity::Quiet)
        Message(names + ": not UTF-8: " + choice.why);
    return true;
}

} // namespace

int Export(const Options& options,
           const std::function<std::unique_ptr<FormatWriter>(const ExportTables&)>& make) {
    std::optional<text::TableEncoding> named;
    if (!EncodingOption(options.encoding, named))
        return ExitUsage;
    ExportTables t;
    if (!ReadKeyed(options.source, t.source) ||
        (!options.previousSource.empty() && !ReadKeyed(options.previousSource, t.previous)) ||
        !ReadKeyed(options.operands[0], t.table))
        return ExitFailed;
    // Where one of them is not UTF-8, none of them is taken for UTF-8: an
    // ASCII table beside a legacy source is in the source's code page.
    t.read = text::TableEncoding::Of({t.table.utf8, t.source.utf8, t.previous.utf8});
    if (!named && !t.read.IsUtf8() && !LegacyCodePage(t, options, t.read))
        return ExitFailed;
    t.encoding = named.value_or(t.read);
    const std::unique_ptr<FormatWriter> writer = make(t);
    if (!writer)
        return ExitUsage;
    // What the team already translated, suggested for each untranslated
    // message, where a memory was given.
    const int minScore = MinScoreOf(options);
    std::unique_ptr<memory::Memory> memory;
    if (!options.memories.empty()) {
        memory = std::make_unique<memory::Memory>();
        if (!BuildMemory(options, t.table, t.source, t.previous, *memory))
            return ExitFailed;
    }

    std::vector<std::string> refusals = KeysTwice(t.table, writer->Name());
    std::vector<std::string> warnings;
    if (writer->MayRefuse(t))
        catalog::ForEachMessage(
            t.table, t.source, t.previous, [&](const catalog::Message& m, const Origin& origin) {
                for (const FormatWriter::Finding& f : writer->Check(m, origin)) {
                    std::string line = WhereField(f.field, m, origin, t) +
                                       (f.warning ? "warning: " : "") + FieldName(f.field, m) +
                                       " " + f.why;
                    (f.warning ? warnings : refusals).push_back(std::move(line));
                }
            });
    if (!refusals.empty()) {
        for (const std::string& line : refusals)
            Err().Line(line);
        Message(OutputName(options.output) +
                (options.dryRun ? ": would not be written" : ": not written") +
                ": the table holds what " + writer->Name() + " cannot carry");
        return ExitFailed;
    }
    const bool told = options.verbosity != Verbosity::Quiet;
    if (told)
        for (const std::string& line : warnings)
            Err().Line(line);

    // Written in pieces, so that the whole file is never held at once: a
    // buffer of its size touched page by page costs more than the writes.
    const auto produce = [&](save::Sink& file) {
        std::string out;
        out.reserve(80 * 1024);
        writer->Begin(out);
        catalog::ForEachMessage(
            t.table, t.source, t.previous, [&](const catalog::Message& m, const Origin& origin) {
                std::vector<memory::Suggestion> found;
                if (memory && m.state == State::Untranslated)
                    found = memory->Find(m.source, minScore, 1);
                const std::optional<std::string> warning =
                    writer->Append(out, m, found.empty() ? nullptr : &found.front());
                if (warning && told)
                    Err().Line(Where(origin.file->given, static_cast<std::size_t>(m.line)) +
                               "warning: " + *warning);
                if (out.size() >= 64 * 1024) {
                    file.Write(out);
                    out.clear();
                }
            });
        writer->End(out);
        file.Write(out);
    };
    if (options.dryRun) {
        // Made all the same, so that a dry run tells what the writing would.
        Nowhere nowhere;
        produce(nowhere);
        return ExitOk;
    }
    return WriteOutput(options.output, produce) ? ExitOk : ExitFailed;
}

} // namespace resmerge
