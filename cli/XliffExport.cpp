// xliff export: a translated table as an XLIFF file (1.2 or 2.0), the
// exchange format of the translation tools agencies work in. One unit per
// key: the key its id (and name), the source table's text its source, the
// table's value its target where it is translated; what xliff import needs
// to give the table back unchanged goes into notes those tools keep.

#include "catalog/FromTables.h"
#include "cli/Escaping.h"
#include "cli/Input.h"
#include "cli/Language.h"
#include "cli/Options.h"
#include "cli/Report.h"
#include "cli/Streams.h"
#include "cli/TableOutput.h"
#include "text/TableEncoding.h"
#include "xliff/Writer.h"

#include <filesystem>
#include <vector>

namespace resmerge {

namespace {

using catalog::KeyedTable;
using catalog::Origin;
using catalog::State;
using Field = xliff::Writer::Field;

// The file and line that hold the refused field of a message.
std::string WhereField(Field field, const catalog::Message& m, const Origin& origin,
                       const KeyedTable& source, const KeyedTable& previous) {
    const KeyedTable* file = origin.file;
    const catalog::KeyedRecord* record = origin.record;
    if (field == Field::PreviousSource ||
        (field == Field::Source && m.state == State::Obsolete && previous.Find(m.key))) {
        file = &previous;
        record = previous.Find(m.key);
    } else if (field == Field::Source && source.Find(m.key)) {
        file = &source;
        record = source.Find(m.key);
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

// The language tag of --language or of a table's name; empty when neither
// gives one.
std::string LanguageFor(const std::string& given, const std::string& table) {
    return xliff::LanguageTag(given.empty() ? LanguageOfName(table) : given);
}

// 2.0 ids are name tokens: a key that is none gets "u" and its position,
// made unique among the keys, which are their own ids where they can be.
class UnitIds {
public:
    UnitIds(const xliff::Writer& writer, const KeyedTable& table, const KeyedTable& source)
        : writer_(writer), table_(table), source_(source) {}
    std::string For(const std::string& key) {
        ++position_;
        if (writer_.KeyIsId(key))
            return key;
        std::string id = "u" + std::to_string(position_);
        while (table_.Find(id) != nullptr || source_.Find(id) != nullptr)
            id += '_';
        return id;
    }

private:
    const xliff::Writer& writer_;
    const KeyedTable& table_;
    const KeyedTable& source_;
    long position_ = 0;
};

} // namespace

int XliffExport(const Options& options) {
    xliff::Version version = xliff::Version::V2_0;
    if (options.xliffVersion == "1.2") {
        version = xliff::Version::V1_2;
    } else if (!options.xliffVersion.empty() && options.xliffVersion != "2.0") {
        Message("unknown XLIFF version '" + Shown(options.xliffVersion) + "': give 1.2 or 2.0");
        return ExitUsage;
    }
    std::optional<text::TableEncoding> named;
    if (!EncodingOption(options.encoding, named))
        return ExitUsage;
    const std::string& tableName = options.operands[0];
    KeyedTable source, previous, table;
    if (!ReadKeyed(options.source, source) ||
        (!options.previousSource.empty() && !ReadKeyed(options.previousSource, previous)) ||
        !ReadKeyed(tableName, table))
        return ExitFailed;
    // Where one of them is not UTF-8, none of them is taken for UTF-8, as in
    // po export.
    const text::TableCodec text(
        named ? *named : text::TableEncoding::Of({table.utf8, source.utf8, previous.utf8}));
    const xliff::Writer writer(version, text);

    std::vector<std::string> refusals = KeysTwice(table, "an XLIFF file");
    catalog::ForEachMessage(
        table, source, previous, [&](const catalog::Message& m, const Origin& origin) {
            if (const auto refusal = writer.Refuse(m))
                refusals.push_back(WhereField(refusal->field, m, origin, source, previous) +
                                   FieldName(refusal->field, m) + " " + refusal->reason);
        });
    if (!refusals.empty()) {
        for (const std::string& line : refusals)
            Err().Line(line);
        Message(OutputName(options.output) +
                (options.dryRun ? ": would not be written" : ": not written") +
                ": the table holds what an XLIFF file cannot carry");
        return ExitFailed;
    }
    if (options.dryRun)
        return ExitOk; // what could be refused was, above

    xliff::Header header;
    header.original = std::filesystem::path(tableName).filename().string();
    header.sourceLanguage = LanguageFor({}, options.source);
    header.targetLanguage = LanguageFor(options.language, tableName);
    // Written in pieces, so that the whole file is never held at once.
    const auto produce = [&](save::Sink& xlf) {
        std::string out;
        out.reserve(80 * 1024);
        writer.Begin(out, header);
        UnitIds ids(writer, table, source);
        catalog::ForEachMessage(table, source, previous,
                                [&](const catalog::Message& m, const Origin&) {
                                    writer.Append(out, m, ids.For(m.key));
                                    if (out.size() >= 64 * 1024) {
                                        xlf.Write(out);
                                        out.clear();
                                    }
                                });
        writer.End(out);
        xlf.Write(out);
    };
    return WriteOutput(options.output, produce) ? ExitOk : ExitFailed;
}

} // namespace resmerge
