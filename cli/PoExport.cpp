// po export: a translated table as a gettext PO file, so that translators
// work in the editors they know. The key is the msgctxt, the source text the
// msgid and the translation the msgstr; what po import needs to give the
// table back unchanged goes into comments gettext's tools keep.

#include "checks/PrintfFormat.h"
#include "cli/Escaping.h"
#include "cli/Exporter.h"
#include "cli/Input.h"
#include "cli/Language.h"
#include "cli/Options.h"
#include "cli/Report.h"
#include "cli/Streams.h"
#include "cli/TableOutput.h"
#include "po/Writer.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace resmerge {

namespace {

// The flag that tells gettext's msgfmt -c and PO editors which format the
// source is in, so that they check the translation's conversions too: by
// the kind of its conversions (C's, with positions or without; Python's
// named; Delphi's indexed, which gettext calls Object Pascal), none where
// they mix, and "no-c-format" where a "%" is plainly none ("100 %").
std::string_view FormatFlag(std::string_view source) {
    std::vector<std::size_t> strays;
    const std::vector<checks::Conversion> conversions = checks::Conversions(source, &strays);
    if (conversions.empty())
        return strays.empty() ? std::string_view() : "no-c-format";
    int named = 0, indexed = 0;
    for (const checks::Conversion& c : conversions) {
        named += c.text.find('(') != std::string::npos;
        indexed += c.text.find(':') != std::string::npos;
    }
    const int all = static_cast<int>(conversions.size());
    if (named == 0 && indexed == 0)
        return "c-format";
    if (named == all)
        return "python-format";
    if (named == 0)
        return "object-pascal-format";
    return {};
}

using po::Charset;

// A header value made of a name: printable ASCII only, so that it is the
// same text in every code page.
std::string HeaderText(std::string_view name) {
    std::string out;
    for (const char c : name)
        out += c > ' ' && c < 0x7F && c != '\\' && c != '"' ? c : '_';
    return out;
}

// The time of the header: SOURCE_DATE_EPOCH when set, for reproducible
// builds; else now. Nullopt when it is set to what is no time of the years
// 1970 to 9999, which gettext writes with four digits.
std::optional<std::string> HeaderDate() {
    std::time_t when = std::time(nullptr);
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
        const std::string_view digits = epoch;
        long long seconds = -1;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
        if (error != std::errc() || end != digits.data() + digits.size() || seconds < 0 ||
            seconds > 253402300799)
            return std::nullopt;
        when = static_cast<std::time_t>(seconds);
    }
    std::tm utc{};
    ::gmtime_r(&when, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M+0000", &utc);
    return text;
}

po::Header HeaderOf(const Options& options, const std::string& date) {
    po::Header header;
    header.comment = "Made by resmerge po export from " + HeaderText(options.operands[0]) +
                     "; resmerge po import makes a table of it again.";
    header.project = HeaderText(std::filesystem::path(options.source).stem().string());
    header.date = date;
    header.language = HeaderText(options.language.empty() ? LanguageOfName(options.operands[0])
                                                          : options.language);
    return header;
}

// What cannot go into the PO file, or would not come back from it, and the
// PO file itself. A text is looked at first and a finding made only for
// what is refused: most tables have nothing to refuse.
class PoWriter final : public FormatWriter {
public:
    PoWriter(const Options& options, std::string date, const ExportTables& t)
        : options_(options), date_(std::move(date)), t_(t), charset_(Charset::Of(t.encoding)),
          // The tables are UTF-8 by the rule the window reads them with,
          // which keeps the few bytes that are not as they are.
          strayBytesKept_(charset_.IsUtf8() && t.read.IsUtf8()),
          warn_(options.verbosity != Verbosity::Quiet), trustExact_(options.trustExact) {}

    std::string Name() const override { return "a PO file"; }

    // Where every table is valid UTF-8 and so is the file, only NUL and 0x04
    // could be refused: looked for in each table's text at once, the
    // entries need a look of their own only when one holds such a byte.
    bool MayRefuse(const ExportTables& t) const override {
        const auto noStops = [](const catalog::KeyedTable& table) {
            const std::string_view text = table.Text();
            return text.find('\0') == std::string_view::npos &&
                   text.find('\x04') == std::string_view::npos;
        };
        const bool checkedOnRead = charset_.IsUtf8() && t.table.utf8.Valid() &&
                                   t.source.utf8.Valid() && t.previous.utf8.Valid();
        return !checkedOnRead || !noStops(t.table) || !noStops(t.source) || !noStops(t.previous);
    }

    std::vector<Finding> Check(const catalog::Message& m, const catalog::Origin& origin) override {
        using catalog::State;
        std::vector<Finding> found;
        Look(m.key, Field::Key, found);
        // An untranslated value is the source's text, looked at below.
        if (origin.file == &t_.table && m.state != State::Untranslated)
            Look(origin.record->value, Field::Translation, found);
        if (m.state != State::Obsolete || t_.previous.Find(m.key) != nullptr)
            Look(m.source, Field::Source, found);
        if (m.hasPrevious)
            Look(m.previousSource, Field::PreviousSource, found);
        return found;
    }

    void Begin(std::string& out) override {
        po::AppendHeader(out, HeaderOf(options_, date_), charset_);
    }

    std::optional<std::string> Append(std::string& out, const catalog::Message& m,
                                      const memory::Suggestion* suggestion) override {
        using catalog::State;
        if (suggestion != nullptr && !po::Unwritable(suggestion->translation, charset_)) {
            // As msgmerge writes what its matcher found: fuzzy, with the text
            // the translation was made from, for the translator to review;
            // the same text's translation is taken as it is with
            // --trust-exact.
            catalog::Message suggested = m;
            suggested.translation = suggestion->translation;
            const bool same = suggestion->score == 100;
            suggested.state = same && trustExact_ ? State::Translated : State::Fuzzy;
            suggested.hasPrevious = !same && !po::Unwritable(suggestion->memorySource, charset_);
            suggested.previousSource = suggested.hasPrevious ? suggestion->memorySource : "";
            po::AppendMessage(out, suggested, charset_, FormatFlag(m.source));
            return std::nullopt;
        }
        po::AppendMessage(out, m, charset_, FormatFlag(m.source));
        const bool translated = m.state == State::Translated || m.state == State::Fuzzy;
        if (warn_ && translated && !m.translation.empty() && !m.source.empty() &&
            m.source.ends_with('\n') != m.translation.ends_with('\n'))
            return Shown(m.key) + ": the source text and the value differ in a trailing line "
                                  "break, which msgfmt rejects";
        return std::nullopt;
    }

    void End(std::string&) override {}

private:
    void Look(std::string_view text, Field field, std::vector<Finding>& found) const {
        bool strayBytes = false;
        const std::optional<std::string> why =
            po::Unwritable(text, charset_, strayBytesKept_ ? &strayBytes : nullptr);
        if (why)
            found.push_back({field, "holds " + *why});
        else if (strayBytes)
            found.push_back({field,
                             "holds bytes that are not UTF-8, written as escapes: msgfmt "
                             "takes them, but msgcat, msgmerge and the other tools that "
                             "rewrite a PO file drop them",
                             true});
    }

    const Options& options_;
    const std::string date_;
    const ExportTables& t_;
    const Charset charset_;
    const bool strayBytesKept_;
    const bool warn_;
    const bool trustExact_;
};

} // namespace

int PoExport(const Options& options) {
    const std::optional<std::string> date = HeaderDate();
    if (!date) {
        Message("SOURCE_DATE_EPOCH is '" + Shown(std::getenv("SOURCE_DATE_EPOCH")) +
                "', not a number of seconds from 0 to 253402300799 (the years 1970 to 9999); " +
                OutputName(options.output) + " was not written");
        return ExitFailed;
    }
    return Export(options, [&](const ExportTables& t) {
        return std::make_unique<PoWriter>(options, *date, t);
    });
}

} // namespace resmerge
