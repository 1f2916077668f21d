// po export: a translated table as a gettext PO file, so that translators
// work in the editors they know. The key is the msgctxt, the source text the
// msgid and the translation the msgstr; what po import needs to give the
// table back unchanged goes into comments gettext's tools keep.

#include "cli/Escaping.h"
#include "cli/KeyedTable.h"
#include "cli/Options.h"
#include "cli/PoMarks.h"
#include "cli/PoText.h"
#include "cli/Streams.h"
#include "cli/TableOutput.h"
#include "save/Save.h"

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>

namespace resmerge {

namespace {

using po::Charset;

std::string Where(const std::string& file, long line) {
    return ShownName(file) + ":" + std::to_string(line) + ": ";
}

// What cannot go into the PO file, or would not come back from it.
class Refusals {
public:
    // `strayBytesKept`: the tables are UTF-8 by the rule the window reads
    // them with, which keeps the few bytes that are not as they are.
    Refusals(const Charset& charset, bool strayBytesKept)
        : charset_(charset), strayBytesKept_(strayBytesKept) {}

    void CheckText(const std::string& file, const KeyedRecord& record) {
        for (const bool isKey : {true, false}) {
            const std::string_view text = isKey ? record.key : record.value;
            const std::string what =
                isKey ? "the key " + Shown(record.key) : "the value of " + Shown(record.key);
            if (text.find('\0') != std::string::npos) {
                Add(Where(file, record.line) + what +
                    " holds a NUL byte, which a PO file "
                    "cannot carry");
                continue;
            }
            if (charset_.FirstInvalid(text) == std::string::npos)
                continue;
            if (strayBytesKept_)
                warnings_.push_back(Where(file, record.line) + "warning: " + what +
                                    " holds bytes that are not UTF-8, written as escapes: msgfmt "
                                    "takes them, but msgcat, msgmerge and the other tools that "
                                    "rewrite a PO file drop them");
            else
                Add(Where(file, record.line) + what + " holds bytes that are not " +
                    charset_.GettextName());
        }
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

// The code a name ends with: two or three small letters that start it or
// follow '.', '_' or '-'; empty for none.
std::string_view TrailingLanguage(std::string_view name) {
    std::size_t n = 0;
    while (n < name.size() && n < 4 &&
           std::islower(static_cast<unsigned char>(name[name.size() - 1 - n])))
        ++n;
    if (n < 2 || n > 3)
        return {};
    const std::size_t at = name.size() - n;
    if (at > 0 && name[at - 1] != '.' && name[at - 1] != '_' && name[at - 1] != '-')
        return {};
    return name.substr(at);
}

// The language a table's name gives: "fr" of fr.txt, "pt_BR" of
// app.pt-BR.txt; else the name without its extension.
std::string LanguageOfName(const std::string& given) {
    const std::string stem = std::filesystem::path(given).stem().string();
    const std::string_view name = stem;
    const std::size_t n = name.size();
    const auto upper = [](char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; };
    if (n >= 5 && upper(name[n - 1]) && upper(name[n - 2]) &&
        (name[n - 3] == '_' || name[n - 3] == '-')) {
        if (const std::string_view language = TrailingLanguage(name.substr(0, n - 3));
            !language.empty())
            return std::string(language) + "_" + std::string(name.substr(n - 2));
    }
    if (const std::string_view language = TrailingLanguage(name); !language.empty())
        return std::string(language);
    return stem;
}

// A header value made of a name: printable ASCII only, so that it is the
// same text in every code page.
std::string HeaderText(std::string_view name) {
    std::string out;
    for (const char c : name)
        out += c > ' ' && c < 0x7F && c != '\\' && c != '"' ? c : '_';
    return out;
}

// The time of the header: SOURCE_DATE_EPOCH when set, for reproducible
// builds; else now.
std::string HeaderDate() {
    std::time_t when = std::time(nullptr);
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0')
        when = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
    std::tm utc{};
    ::gmtime_r(&when, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M+0000", &utc);
    return text;
}

void AppendHeader(std::string& out, const Options& options, const Charset& charset) {
    const std::string language = HeaderText(
        options.language.empty() ? LanguageOfName(options.operands[0]) : options.language);
    const std::string date = HeaderDate();
    out += "# Made by resmerge po export from " + HeaderText(options.operands[0]) +
           "; resmerge po import makes a table of it again.\n";
    out += "msgid \"\"\nmsgstr \"\"\n";
    for (const std::string& field : {
             "Project-Id-Version: " +
                 HeaderText(std::filesystem::path(options.source).stem().string()),
             std::string("Report-Msgid-Bugs-To: "),
             "POT-Creation-Date: " + date,
             "PO-Revision-Date: " + date,
             std::string("Last-Translator: "),
             "Language-Team: " + language,
             "Language: " + language,
             std::string("MIME-Version: 1.0"),
             "Content-Type: text/plain; charset=" + charset.GettextName(),
             std::string("Content-Transfer-Encoding: 8bit"),
         })
        out += "\"" + field + "\\n\"\n";
}

struct Entry {
    const KeyedRecord* record; // the table's, or the source's for a missing key
    std::string_view source;   // the msgid
    const std::string_view* previous = nullptr;
    bool obsolete = false;
    bool missing = false;
};

// Hands each entry of the PO file to fn, in order: the table's keys (the
// first record of each), then the keys only the source has.
template <typename Fn>
void ForEachEntry(const KeyedTable& table, const KeyedTable& source, const KeyedTable& previous,
                  Fn&& fn) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (!table.IsFirst(i))
            continue;
        const KeyedRecord& r = table[i];
        Entry e{&r, r.value};
        if (const KeyedRecord* now = source.Find(r.key)) {
            e.source = now->value;
            const KeyedRecord* before = previous.Find(r.key);
            if (before != nullptr && before->value != now->value)
                e.previous = &before->value;
        } else {
            // Obsolete: the text it was translated from, where known.
            e.obsolete = true;
            if (const KeyedRecord* before = previous.Find(r.key))
                e.source = before->value;
        }
        fn(e);
    }
    for (std::size_t i = 0; i < source.size(); ++i) {
        const KeyedRecord& r = source[i];
        if (source.IsFirst(i) && table.Find(r.key) == nullptr)
            fn(Entry{&r, r.value, nullptr, false, true});
    }
}

void AppendEntry(std::string& out, const Entry& e, const Charset& charset) {
    const std::string_view value = e.missing ? std::string_view() : e.record->value;
    const std::string_view prefix = e.obsolete ? "#~ " : "";
    out += '\n';
    if (e.missing)
        out += "#. " + std::string(po::NotInTable) + "\n";
    else if (value.empty() && !e.source.empty())
        out += "#. " + std::string(po::EmptyOnPurpose) + "\n";
    // An untranslated value is an empty msgstr: PO editors show it to do.
    // Not in an obsolete entry, which gettext's tools drop when untranslated.
    const std::string_view str = value == e.source && !e.obsolete ? std::string_view() : value;
    if (e.previous != nullptr && !str.empty() && !e.obsolete) {
        out += "#, fuzzy\n";
        po::AppendString(out, "#| ", "msgid", *e.previous, charset);
    }
    po::AppendString(out, prefix, "msgctxt", e.record->key, charset);
    po::AppendString(out, prefix, "msgid", e.source, charset);
    po::AppendString(out, prefix, "msgstr", str, charset);
}

// Standard output, made in the same pieces as a file.
class StandardOutput final : public save::Sink {
public:
    void Write(std::string_view bytes) override { Out().Write(bytes); }
};

// A dry run's output: nothing.
class Nowhere final : public save::Sink {
public:
    void Write(std::string_view) override {}
};

// Where the PO file goes: standard output, or a file saved with the care a
// table is saved with. Made in pieces by `produce`, so that the whole file is
// never held at once.
bool WritePo(const std::string& output, const std::function<void(save::Sink&)>& produce) {
    if (output == "-") {
        StandardOutput out;
        produce(out);
        return FinishStandardOutput();
    }
    const std::string name = ShownName(output);
    const save::Result saved = save::Replace(output, produce);
    switch (saved.status) {
    case save::Result::Status::Saved:
        if (!saved.warning.empty())
            Message(name + ": written, but " + saved.warning);
        return true;
    case save::Result::Status::NotOpened:
        Message(name + ": cannot open for writing: " + saved.message);
        return false;
    case save::Result::Status::Failed:
        Message(name + ": writing failed: " + ReasonText(saved.message) +
                "; the file is unchanged");
        return false;
    case save::Result::Status::Damaged:
        Message(name +
                ": writing failed midway, the file may be damaged: " + ReasonText(saved.message));
        return false;
    }
    return false;
}

} // namespace

int PoExport(const Options& options) {
    std::optional<Charset> named;
    if (!options.encoding.empty()) {
        named = Charset::Named(options.encoding);
        if (!named) {
            Message("unknown encoding '" + Shown(options.encoding) +
                    "': give UTF-8 or a Windows code page such as CP1251");
            return ExitUsage;
        }
    }
    KeyedTable source, previous, table;
    if (!source.Read(options.source) ||
        (!options.previousSource.empty() && !previous.Read(options.previousSource)) ||
        !table.Read(options.operands[0]))
        return ExitFailed;
    // Where one of them is not UTF-8, none of them is taken for UTF-8: an
    // ASCII table beside a legacy source is in the source's code page.
    const text::TableEncoding encoding =
        text::TableEncoding::Of({table.utf8, source.utf8, previous.utf8});
    const Charset charset = named ? *named : Charset::Of(encoding);

    Refusals refusals(charset, charset.IsUtf8() && encoding.IsUtf8());
    // Two passes over the entries, made as they are needed rather than
    // kept: the first finds what cannot be written, the second writes.
    for (std::size_t i = 0; i < table.size(); ++i) {
        const KeyedRecord& r = table[i];
        if (!table.IsFirst(i)) {
            const KeyedRecord& first = *table.Find(r.key);
            refusals.Add(Where(table.given, r.line) + "the key " + Shown(r.key) +
                         " stands twice, first at " + Where(table.given, first.line) +
                         "a PO file holds a key once");
        }
    }
    ForEachEntry(table, source, previous, [&](const Entry& e) {
        refusals.CheckText(e.missing ? source.given : table.given, *e.record);
        if (e.previous != nullptr || (e.obsolete && e.source.data() != e.record->value.data()))
            refusals.CheckText(previous.given, *previous.Find(e.record->key));
        if (!e.missing && !e.obsolete)
            refusals.CheckText(source.given, *source.Find(e.record->key));
    });
    if (!refusals.Lines().empty()) {
        for (const std::string& line : refusals.Lines())
            Err().Line(line);
        Message(OutputName(options.output) +
                (options.dryRun ? ": would not be written" : ": not written") +
                ": the table holds what a PO file cannot carry");
        return ExitFailed;
    }

    if (options.verbosity != Verbosity::Quiet) {
        for (const std::string& line : refusals.Warnings())
            Err().Line(line);
    }

    const auto produce = [&](save::Sink& po) {
        std::string out;
        AppendHeader(out, options, charset);
        ForEachEntry(table, source, previous, [&](const Entry& e) {
            AppendEntry(out, e, charset);
            if (out.size() >= 64 * 1024) {
                po.Write(out);
                out.clear();
            }
            const bool translated =
                !e.missing && !e.record->value.empty() && e.record->value != e.source;
            if (translated && !e.obsolete && !e.source.empty() &&
                e.source.ends_with('\n') != e.record->value.ends_with('\n') &&
                options.verbosity != Verbosity::Quiet)
                Err().Line(Where(table.given, e.record->line) + "warning: " + Shown(e.record->key) +
                           ": the source text and the value differ in a trailing line break, "
                           "which msgfmt rejects");
        });
        po.Write(out);
    };
    if (options.dryRun) {
        Nowhere nowhere;
        produce(nowhere);
        return ExitOk;
    }
    return WritePo(options.output, produce) ? ExitOk : ExitFailed;
}

} // namespace resmerge
