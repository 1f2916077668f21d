// po export: a translated table as a gettext PO file, so that translators
// work in the editors they know. The key is the msgctxt, the source text the
// msgid and the translation the msgstr; what po import needs to give the
// table back unchanged goes into comments gettext's tools keep.

#include "catalog/FromTables.h"
#include "cli/Escaping.h"
#include "cli/Input.h"
#include "cli/Language.h"
#include "cli/Options.h"
#include "cli/Report.h"
#include "cli/Streams.h"
#include "cli/TableOutput.h"
#include "po/Writer.h"
#include "save/Save.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>

namespace resmerge {

namespace {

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

// What cannot go into the PO file, or would not come back from it, each on
// a line of its own naming where it stands. A text is looked at first and a
// line made only for what is refused: most tables have nothing to refuse.
class Refusals {
public:
    // `strayBytesKept`: the tables are UTF-8 by the rule the window reads
    // them with, which keeps the few bytes that are not as they are.
    Refusals(const Charset& charset, bool strayBytesKept)
        : charset_(charset), strayBytesKept_(strayBytesKept) {}

    void Check(std::string_view text, const catalog::KeyedTable& file, std::string_view key,
               bool isKey) {
        bool strayBytes = false;
        const std::optional<std::string> why =
            po::Unwritable(text, charset_, strayBytesKept_ ? &strayBytes : nullptr);
        if (!why && !strayBytes)
            return;
        const std::string at = Where(file.given, static_cast<std::size_t>(file.Find(key)->line));
        const std::string what = isKey ? "the key " + Shown(key) : "the value of " + Shown(key);
        if (why)
            Add(at + what + " holds " + *why);
        else
            warnings_.push_back(at + "warning: " + what +
                                " holds bytes that are not UTF-8, written as escapes: msgfmt "
                                "takes them, but msgcat, msgmerge and the other tools that "
                                "rewrite a PO file drop them");
    }
    void Add(std::string line) { lines_.push_back(std::move(line)); }
    const std::vector<std::string>& Lines() const { return lines_; }
    const std::vector<std::string>& Warnings() const { return warnings_; }

private:
    const Charset& charset_;
    bool strayBytesKept_;
    std::vector<std::string> lines_;
    std::vector<std::string> warnings_;
};

// A dry run's output: nothing.
class Nowhere final : public save::Sink {
public:
    void Write(std::string_view) override {}
};

} // namespace

int PoExport(const Options& options) {
    std::optional<text::TableEncoding> named;
    if (!EncodingOption(options.encoding, named))
        return ExitUsage;
    const std::optional<std::string> date = HeaderDate();
    if (!date) {
        Message("SOURCE_DATE_EPOCH is '" + Shown(std::getenv("SOURCE_DATE_EPOCH")) +
                "', not a number of seconds from 0 to 253402300799 (the years 1970 to 9999); " +
                OutputName(options.output) + " was not written");
        return ExitFailed;
    }
    catalog::KeyedTable source, previous, table;
    if (!ReadKeyed(options.source, source) ||
        (!options.previousSource.empty() && !ReadKeyed(options.previousSource, previous)) ||
        !ReadKeyed(options.operands[0], table))
        return ExitFailed;
    // Where one of them is not UTF-8, none of them is taken for UTF-8: an
    // ASCII table beside a legacy source is in the source's code page.
    const text::TableEncoding encoding =
        text::TableEncoding::Of({table.utf8, source.utf8, previous.utf8});
    const Charset charset = Charset::Of(named.value_or(encoding));

    Refusals refusals(charset, charset.IsUtf8() && encoding.IsUtf8());
    for (std::string& line : KeysTwice(table, "a PO file"))
        refusals.Add(std::move(line));
    // Where every table is valid UTF-8 and so is the file, only NUL and 0x04
    // could be refused: looked for in each table's text at once, the entries
    // need a look of their own only when one holds such a byte.
    const bool checkedOnRead =
        charset.IsUtf8() && table.utf8.Valid() && source.utf8.Valid() && previous.utf8.Valid();
    const auto noStops = [](const catalog::KeyedTable& t) {
        const std::string_view text = t.Text();
        return text.find('\0') == std::string_view::npos &&
               text.find('\x04') == std::string_view::npos;
    };
    if (!checkedOnRead || !noStops(table) || !noStops(source) || !noStops(previous))
        catalog::ForEachMessage(table, source, previous,
                                [&](const catalog::Message& m, const catalog::Origin& origin) {
                                    using catalog::State;
                                    refusals.Check(m.key, *origin.file, m.key, true);
                                    // An untranslated value is the source's text, looked at below.
                                    if (origin.file == &table && m.state != State::Untranslated)
                                        refusals.Check(origin.record->value, table, m.key, false);
                                    if (m.state != State::Obsolete)
                                        refusals.Check(m.source, source, m.key, false);
                                    else if (previous.Find(m.key) != nullptr)
                                        refusals.Check(m.source, previous, m.key, false);
                                    if (m.hasPrevious)
                                        refusals.Check(m.previousSource, previous, m.key, false);
                                });
    if (!refusals.Lines().empty()) {
        for (const std::string& line : refusals.Lines())
            Err().Line(line);
        Message(OutputName(options.output) +
                (options.dryRun ? ": would not be written" : ": not written") +
                ": the table holds what a PO file cannot carry");
        return ExitFailed;
    }
    if (options.verbosity != Verbosity::Quiet)
        for (const std::string& line : refusals.Warnings())
            Err().Line(line);

    // Written in pieces, so that the whole file is never held at once: a
    // buffer of its size touched page by page costs more than the writes.
    const bool warn = options.verbosity != Verbosity::Quiet;
    const auto produce = [&](save::Sink& po) {
        std::string out;
        out.reserve(80 * 1024);
        po::AppendHeader(out, HeaderOf(options, *date), charset);
        catalog::ForEachMessage(
            table, source, previous, [&](const catalog::Message& m, const catalog::Origin&) {
                using catalog::State;
                po::AppendMessage(out, m, charset);
                if (out.size() >= 64 * 1024) {
                    po.Write(out);
                    out.clear();
                }
                const bool translated = m.state == State::Translated || m.state == State::Fuzzy;
                if (warn && translated && !m.translation.empty() && !m.source.empty() &&
                    m.source.ends_with('\n') != m.translation.ends_with('\n'))
                    Err().Line(Where(table.given, static_cast<std::size_t>(m.line)) +
                               "warning: " + Shown(m.key) +
                               ": the source text and the value differ in a trailing line "
                               "break, which msgfmt rejects");
            });
        po.Write(out);
    };
    if (options.dryRun) {
        Nowhere nowhere;
        produce(nowhere);
        return ExitOk;
    }
    return WriteOutput(options.output, produce) ? ExitOk : ExitFailed;
}

} // namespace resmerge
