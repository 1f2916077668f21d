// xliff export: a translated table as an XLIFF file (1.2 or 2.0), the
// exchange format of the translation tools agencies work in. One unit per
// key: the key its id (and name), the source table's text its source, the
// table's value its target where it is translated; what xliff import needs
// to give the table back unchanged goes into notes those tools keep.

#include "cli/Escaping.h"
#include "cli/Exporter.h"
#include "cli/Input.h"
#include "cli/Language.h"
#include "cli/Options.h"
#include "cli/Report.h"
#include "cli/Streams.h"
#include "cli/TableOutput.h"
#include "text/TableEncoding.h"
#include "xliff/Writer.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace resmerge {

namespace {

using catalog::KeyedTable;
using catalog::Origin;
using catalog::State;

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

class XliffWriter final : public FormatWriter {
public:
    XliffWriter(xliff::Version version, const Options& options, const ExportTables& t)
        : text_(t.encoding), writer_(version, text_), ids_(writer_, t.table, t.source) {
        const std::string& tableName = options.operands[0];
        header_.original = std::filesystem::path(tableName).filename().string();
        header_.sourceLanguage = LanguageFor({}, options.source);
        header_.targetLanguage = LanguageFor(options.language, tableName);
    }

    std::string Name() const override { return "an XLIFF file"; }

    std::vector<Finding> Check(const catalog::Message& m, const Origin&) override {
        const auto refusal = writer_.Refuse(m);
        if (!refusal)
            return {};
        return {{FieldOf(refusal->field), refusal->reason}};
    }
    void Begin(std::string& out) override { writer_.Begin(out, header_); }
    std::optional<std::string> Append(std::string& out, const catalog::Message& m,
                                      const memory::Suggestion* suggestion) override {
        if (suggestion == nullptr || !Carries(m.key, *suggestion)) {
            writer_.Append(out, m, ids_.For(m.key));
            return std::nullopt;
        }
        std::string origin =
            suggestion->origin->file + ":" + std::to_string(suggestion->origin->line);
        if (!suggestion->origin->key.empty())
            origin += " " + suggestion->origin->key;
        const xliff::Writer::Candidate candidate{suggestion->memorySource, suggestion->translation,
                                                 suggestion->score, origin};
        writer_.Append(out, m, ids_.For(m.key), &candidate);
        return std::nullopt;
    }
    void End(std::string& out) override { writer_.End(out); }

private:
    // Whether the file can carry the suggestion's texts as they are.
    bool Carries(const std::string& key, const memory::Suggestion& s) const {
        catalog::Message probe;
        probe.key = key;
        probe.source = s.memorySource;
        probe.translation = s.translation;
        probe.state = State::Translated;
        return !writer_.Refuse(probe);
    }

    static Field FieldOf(xliff::Writer::Field field) {
        switch (field) {
        case xliff::Writer::Field::Key:
            return Field::Key;
        case xliff::Writer::Field::Source:
            return Field::Source;
        case xliff::Writer::Field::PreviousSource:
            return Field::PreviousSource;
        case xliff::Writer::Field::Translation:
            break;
        }
        return Field::Translation;
    }

    const text::TableCodec text_;
    const xliff::Writer writer_;
    UnitIds ids_;
    xliff::Header header_;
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
    if (!options.memories.empty() && version != xliff::Version::V1_2)
        throw UsageError{"--memory writes its suggestions into XLIFF 1.2 files (--version 1.2)"};
    return Export(options, [&](const ExportTables& t) {
        return std::make_unique<XliffWriter>(version, options, t);
    });
}

} // namespace resmerge
