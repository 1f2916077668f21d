/*
 * Turns a stream of catalog messages into a table and writes it in one go at the end. The
 * constructor empties the table and reads the one already at the output, which serves both as the
 * source of values kept for fuzzy messages and as the text to edit. Take filters, recodes and
 * checks one message at a time, storing it or noting a refusal. Finish reports what was gathered
 * and decides whether anything is written, so it comes last and once.
 */
#include "cli/Importer.h"

#include "catalog/FromTables.h"
#include "cli/Escaping.h"
#include "cli/Report.h"
#include "cli/Streams.h"
#include "cli/TableOutput.h"
#include "table/FieldLoss.h"

#include <cstdio>

namespace resmerge {

Importer::Importer(const Options& options, const std::string& file, std::size_t expectedKeys)
    : options_(options), file_(file), table_(ProcessTable()), seen_(expectedKeys) {
    table_.Empty();
    fill_.emplace(table_);
    read_ = ReadOutputTable(options_.output, given_);
    // Editing in place needs a given table with no line that is not a table line; otherwise Finish
    // passes nullptr and the table is written without it.
    edit_ = read_ && given_.text.notTableLine == 0;
}

std::optional<std::string_view> Importer::ValueHad(std::string_view key) {
    if (!read_)
        return std::nullopt;
    // The index is built at the first question, so an import with no fuzzy message to look up
    // never pays for it.
    if (!givenIndex_)
        givenIndex_.emplace(given_.text);
    const std::uint32_t at = givenIndex_->First(key);
    if (at == merge3::RecordIndex::None)
        return std::nullopt;
    return given_.text.Value(at);
}

Importer::~Importer() = default;

// To be called before the first Take: messages taken earlier are stored as they came.
void Importer::SetRecoding(Recode recode, std::string encoding) {
    recode_ = std::move(recode);
    encoding_ = std::move(encoding);
}

// Only gathered here; Finish prints them together, so one run shows every refusal.
void Importer::Refuse(std::size_t line, const std::string& why) {
    refusals_.push_back(Where(file_, line) + why);
}

bool Importer::InTableEncoding(std::string& text, const catalog::Message& m, const char* what) {
    char32_t lacking = 0;
    if (!recode_ || recode_(text, lacking))
        return true;
    // Stays "a letter" when the recoder names no code point; a `lacking` of 0x20AC gives "U+20AC".
    char name[16] = "a letter";
    if (lacking != 0)
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(lacking));
    Refuse(static_cast<std::size_t>(m.line),
           (what == std::string_view("key") ? "the key " : "the value of ") + Shown(m.key) +
               " holds " + name + ", which " + encoding_ + " lacks");
    return false;
}

void Importer::Take(catalog::Message& m) {
    if (m.state == catalog::State::Obsolete && options_.dropObsolete)
        return;
    const bool untranslated = m.state == catalog::State::Untranslated;
    if (untranslated) {
        // Still to translate, and the table never had it.
        bool notInTable = false;
        catalog::ForEachLine(
            m.comment, [&](std::string_view line) { notInTable |= line == catalog::NotInTable; });
        if (notInTable)
            return;
    }
    const auto line = static_cast<std::size_t>(m.line);
    // The translation, or where there is none yet, the source text.
    std::string& value = untranslated ? m.source : m.translation;
    // The key goes first, since the lookup in the given table, the duplicate check and the store
    // all use its recoded bytes.
    if (!InTableEncoding(m.key, m, "key"))
        return;
    if (m.state == catalog::State::Fuzzy && !options_.useFuzzy) {
        // A guess awaiting review (a fuzzy matcher's, a machine's) is no
        // translation: shipped, it would be wrong often enough to hurt. The
        // table keeps what it had.
        const std::optional<std::string_view> had = ValueHad(m.key);
        if (!had) {
            ++guessesLeftOut_;
            return;
        }
        ++guessesKept_;
        // This value comes from the table itself, so it skips the recoding that a value from the
        // file gets below.
        value.assign(*had);
    } else if (!InTableEncoding(value, m, "value")) {
        return;
    }
    if (const std::optional<std::string> why = record_format::WhyNotAKey(m.key)) {
        Refuse(line, *why + ": " + Shown(m.key));
        return;
    }
    if (const std::optional<std::string> why = record_format::WhyNotAValue(value)) {
        Refuse(line, "the value of " + Shown(m.key) + " " + *why);
        return;
    }
    if (const long first = seen_.Add(m.key, m.line)) {
        Refuse(line, "the key " + Shown(m.key) + " stands twice, first at " +
                         At(file_, static_cast<std::size_t>(first)) + ": a table holds a key once");
        return;
    }
    // After the first refusal nothing will be written, so storing stops while the checks go on.
    // The strings are moved out, which leaves `m` spent for the caller.
    if (refusals_.empty() && !fill_->Store(std::move(m.key), std::move(value)))
        ++noRoom_;
}

std::string Importer::NotWritten() const {
    return "; " + OutputName(options_.output) + " was not written";
}

int Importer::Finish() {
    // Ends the fill before the table is written; with `fill_` gone, no Take may follow.
    fill_->Finish();
    fill_.reset();
    const std::string fileName = ShownName(file_);
    if (!refusals_.empty()) {
        for (const std::string& line : refusals_)
            Err().Line(line);
        Message(fileName + ": holds what a table cannot" + NotWritten());
        return ExitFailed;
    }
    // With allowFull the count is still told, but the table is written without the entries that
    // found no room.
    if (noRoom_ > 0) {
        Message(fileName + ": " + TableFull(noRoom_) + (options_.allowFull ? "" : NotWritten()));
        if (!options_.allowFull)
            return ExitFailed;
    }
    if (guessesKept_ + guessesLeftOut_ > 0 && options_.verbosity != Verbosity::Quiet) {
        const long guesses = guessesKept_ + guessesLeftOut_;
        Message(fileName + ": " + std::to_string(guesses) +
                (guesses == 1 ? " translation is" : " translations are") +
                " still to review, taken only with --use-fuzzy: " + std::to_string(guessesKept_) +
                " kept the value the table had, " + std::to_string(guessesLeftOut_) + " left out");
    }
    // A table that is there already is edited: its comments, blank lines
    // and line ends stay, and only the values that changed do.
    LogLines log(options_.verbosity != Verbosity::Quiet, true);
    return WriteTable(table_, options_.output, options_.dryRun, log, edit_ ? &given_ : nullptr)
               ? ExitOk
               : ExitFailed;
}

} // namespace resmerge
