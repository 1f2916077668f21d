/*
 * Gathers source texts with their translations into one memory: the table's own messages first,
 * then each --memory in the order given, and the index last, once everything is added. The first
 * input that cannot be used ends the work with false, which leaves the memory partly filled and
 * not indexed. The number options are parsed here too, and a wrong one throws instead of
 * returning.
 */
#include "cli/MemoryFrom.h"

#include "catalog/FromTables.h"
#include "cli/Escaping.h"
#include "cli/Input.h"
#include "cli/Report.h"
#include "cli/Streams.h"
#include "po/Reader.h"
#include "text/TableEncoding.h"

#include <charconv>

namespace resmerge {

namespace {

bool Utf8(const catalog::KeyedTable& table) {
    return text::TableEncoding::Of(table.utf8).IsUtf8();
}

// A pair of tables: the source texts of one, the translations of the other,
// by key.
bool AddTables(const std::string& sourceName, const std::string& translatedName,
               memory::Memory& m) {
    catalog::KeyedTable source, translated;
    if (!ReadKeyed(sourceName, source) || !ReadKeyed(translatedName, translated))
        return false;
    for (std::size_t i = 0; i < translated.size(); ++i) {
        // A repeated key teaches once, by its first record, just as Find gives the first record on
        // the source side.
        if (!translated.IsFirst(i))
            continue;
        const catalog::KeyedRecord& r = translated[i];
        // A key the source table lacks is passed over: there is no text to file its translation
        // under.
        if (const catalog::KeyedRecord* s = source.Find(r.key))
            m.Add(s->value, r.value, {translatedName, r.line, std::string(r.key)});
    }
    return true;
}

// A PO file, gettext's compendium among them: each translated entry that
// is not fuzzy, in the table's encoding.
bool AddPo(const std::string& name, bool tableIsUtf8, memory::Memory& m) {
    Bytes bytes;
    if (std::string error; !ReadBytes(name, bytes, error)) {
        Message(ShownName(name) + ": cannot read: " + error);
        return false;
    }
    po::File file;
    po::Problem problem;
    // Entries go into `m` from the callback, before the outcome and the charset are looked at, so
    // a false return can leave some of them behind.
    const bool read = po::Read(
        bytes.View(), file, problem,
        [&](catalog::Message& message) {
            if (message.state == catalog::State::Translated)
                m.Add(message.source, message.translation, {name, message.line, message.key});
        },
        true);
    if (!read) {
        Message(At(name, static_cast<std::size_t>(problem.line)) + ": " + problem.text);
        return false;
    }
    if (file.textCharset.IsUtf8() != tableIsUtf8) {
        Message(ShownName(name) + ": in " + file.textCharset.GettextName() +
                ", the table in another encoding: its texts would never match");
        return false;
    }
    return true;
}

} // namespace

int NumberOption(const std::string& text, int fallback, int most, const char* option) {
    if (text.empty())
        return fallback;
    int n = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    // Each test refuses something different: the error code catches "abc" and numbers too large
    // for an int, the end pointer "75%", and the range "-1" or, with `most` at 100, "101".
    if (error != std::errc() || end != text.data() + text.size() || n < 0 || n > most)
        throw UsageError{std::string(option) + " takes a number from 0 to " + std::to_string(most) +
                         ", not '" + text + "'"};
    return n;
}

int MinScoreOf(const Options& options) {
    return NumberOption(options.minScore, DefaultMinScore, 100, "--min-score");
}

bool BuildMemory(const Options& options, const catalog::KeyedTable& table,
                 const catalog::KeyedTable& source, const catalog::KeyedTable& previous,
                 memory::Memory& m) {
    catalog::ForEachMessage(
        table, source, previous, [&](const catalog::Message& msg, const catalog::Origin& origin) {
            // The origin is compared by address, so only messages from this very `table` object
            // pass.
            if (origin.file != &table || msg.state == catalog::State::Untranslated)
                return;
            // If the source went from "Open" to "Open file" and the message carries its previous
            // text, the translation is filed under "Open".
            m.Add(msg.hasPrevious ? msg.previousSource : msg.source, msg.translation,
                  {table.given, msg.line, msg.key});
        });
    for (const std::string& given : options.memories) {
        // The first '=' splits the pair, so the translated table's name may hold another but the
        // source's may not; a PO file's name with '=' in it is taken as a pair.
        const std::size_t equals = given.find('=');
        const bool ok = equals != std::string::npos
                            ? AddTables(given.substr(0, equals), given.substr(equals + 1), m)
                            : AddPo(given, Utf8(table), m);
        if (!ok)
            return false;
    }
    m.Index();
    return true;
}

} // namespace resmerge
