/*
 * A single constant table holds one row per check, and the rest of the code reads it: lookup by id
 * or by name, the mask of checks that run by default, and the parsing of a written list into such
 * a mask. The numeric value of an Id serves twice, as the index of its row and as the position of
 * its bit in a Mask. ParseList builds on the other two, asking Find for single names and Defaults
 * for the word "default". The table is fixed at compile time, so no order of calls is needed.
 */
#include "checks/CheckIds.h"

#include <array>

namespace checks {

namespace {

// The three flags of a row are byDefault, needsSource and chosen, in that order. The size comes
// from Id::Count, so one row too many does not compile, and a row left out leaves a zeroed one at
// the end, whose id of 0 InIdOrder rejects.
constexpr std::array<CheckInfo, static_cast<std::size_t>(Id::Count)> Checks{{
    {Id::Printf, "printf", "The conversions of a C-style format differ from the source's",
     Level::Error, true, true, true,
     "The conversions of a C-style format (%s, %d, %5.2f, %-8s, %lld, %ls, positional %1$s, "
     "Delphi's indexed %0:s, Python's %(name)s, * widths) are the same list in the same order "
     "as in the source, or the same set when they name their arguments; a formatting call "
     "crashes or prints garbage otherwise. Widths, precisions and flags may change; %i counts "
     "as %d. A source without a conversion is no format. A % before a blank (\"100 %\"), a - "
     "or 0 flag without a width (\"50%-off\") and %XX inside a URL are no conversion; in a "
     "translation of a format, a lone % is reported."},
    {Id::PrintfAdded, "printf-added", "Conversions in a translation whose source has none",
     Level::Warning, true, true, true,
     "Conversions (%d, %s, %1$s ...) in a translation whose source has none. Such a source is "
     "no format and the key may be shown as it is; but where the program passes it to printf "
     "after all, the call reads arguments that were never passed. An ignore comment silences "
     "it where the key is no format."},
    {Id::Braces, "braces", "The brace placeholders differ from the source's", Level::Error, true,
     true, true,
     "The placeholders of Python, .NET and ICU ({0}, {:.2f}, {0,-8:N2}, {name!r}, "
     "{0:>{1}}, {count, plural, one {# file} other {# files}}) are the same set as in the "
     "source, compared by what they take; a lost one drops a value, an extra one fails the "
     "formatting call. {{ and }} are literal braces; where the source is a format, a lone "
     "brace fails the call too, while in other text (JSON) a brace is text."},
    {Id::Newlines, "newlines", "Not as many line breaks as the source", Level::Warning, true, true,
     true, "As many line breaks as the source, and as many escaped \\n where the source has them."},
    {Id::Whitespace, "whitespace", "Not the blanks of the source at the start or the end",
     Level::Warning, true, true, true,
     "The same blanks and tabs at the start and the end as the source."},
    {Id::Accelerator, "accelerator", "Not as many accelerator marks as the source", Level::Warning,
     true, true, true,
     "As many accelerator marks as the source, so that a menu item or button keeps its key: a "
     "single & before a character that is not a blank (&& is a literal &, &amp; an entity)."},
    {Id::Unchanged, "unchanged", "A translation identical to its source", Level::Note, false, true,
     true, "A translation identical to a source of more than one word: perhaps never translated."},
    {Id::Empty, "empty", "An empty translation", Level::Note, false, true, true,
     "An empty translation of a source that is not empty."},
    {Id::Markers, "markers", "A conflict marker left by a merge", Level::Error, true, false, true,
     "A line of git's conflict markers (<<<<<<<, |||||||, =======, >>>>>>> of seven "
     "characters, alone or followed by a blank and a label): a merge left unresolved."},
    {Id::DuplicateKey, "duplicate-key", "A key held twice", Level::Error, true, false, false,
     "A key that already stands earlier in the table: a load keeps both, a lookup finds one."},
    {Id::NoRoom, "no-room", "Records beyond what a table holds", Level::Error, true, false, false,
     "Records beyond the 10000 entries a table holds: a load leaves them out."},
    {Id::CarriageReturn, "carriage-return", "A carriage return that ends no line", Level::Error,
     true, false, false, "A carriage return that ends no line: reading drops it."},
    {Id::Unfaithful, "unfaithful", "A record that would not read back unchanged", Level::Error,
     true, false, false, "A key or value that would not read back unchanged if saved."},
    {Id::CtrlZ, "ctrl-z", "A Ctrl-Z that ends the input early", Level::Error, true, false, false,
     "A Ctrl-Z that ends the input before the end of the file."},
    {Id::NotUtf8, "not-utf8", "Bytes that are not UTF-8", Level::Note, true, false, false,
     "Bytes that are not UTF-8: the window shows the table in another encoding or with "
     "placeholders."},
}};

// Info(id) is Checks[id]: the rows stand in the order of Id.
constexpr bool InIdOrder() {
    for (std::size_t i = 0; i < Checks.size(); ++i)
        if (static_cast<std::size_t>(Checks[i].id) != i)
            return false;
    return true;
}
static_assert(InIdOrder(), "the rows of Checks stand in the order of checks::Id");

} // namespace

// The span views static storage, so it and the rows it reaches stay valid for the whole run.
std::span<const CheckInfo> All() {
    return Checks;
}

// Indexes without a bounds check: `id` must be a real check, not Id::Count.
const CheckInfo& Info(Id id) {
    return Checks[static_cast<std::size_t>(id)];
}

// An exact, case-sensitive match over all rows, including those a user may not choose; a caller
// that cares must test `chosen` itself, as ParseList does.
const CheckInfo* Find(std::string_view name) {
    for (const CheckInfo& c : Checks) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

std::string_view LevelName(Level level) {
    switch (level) {
    case Level::Error:
        return "error";
    case Level::Warning:
        return "warning";
    // Note leaves the switch for the return at the end, which also gives a value outside the
    // enumerators a name.
    case Level::Note:
        break;
    }
    return "note";
}

Mask Defaults() {
    Mask mask = 0;
    for (const CheckInfo& c : Checks) {
        // Both flags are needed: the rows from duplicate-key on have byDefault set but are not
        // chosen, so they stay out of the mask. The result is bits 0 to 5 and bit 8, or 0x13F.
        if (c.chosen && c.byDefault)
            mask |= Bit(c.id);
    }
    return mask;
}

// `mask` is cleared first and filled word by word, so after a failure it still holds the bits of
// the words before the bad one. `error` is written only on failure.
bool ParseList(std::string_view list, Mask& mask, std::string& error) {
    mask = 0;
    std::size_t from = 0;
    // One word per pass. "printf,braces" gives "printf" up to the comma at 6, then "braces" from 7
    // to the end, and a mask of 1 | 4 = 5. Words are not trimmed, so "printf, braces" fails on "
    // braces"; an empty list or a trailing comma fails on an empty word.
    for (;;) {
        const std::size_t comma = list.find(',', from);
        const std::string_view word = list.substr(
            from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
        if (word == "default") {
            mask |= Defaults();
        } else if (word == "all") {
            for (const CheckInfo& c : Checks)
                mask |= c.chosen ? Bit(c.id) : 0;
        } else if (const CheckInfo* c = Find(word); c != nullptr && c->chosen) {
            // Bits are or-ed in, so a repeated word, or one that "default" already covers, changes
            // nothing. A check that is always on, such as "ctrl-z", is found but not chosen, and
            // so ends in the error branch.
            mask |= Bit(c->id);
        } else {
            error = std::string(word);
            return false;
        }
        // Tested after the word is handled, so that the last word, which no comma follows, still
        // counts.
        if (comma == std::string_view::npos)
            return true;
        from = comma + 1;
    }
}

} // namespace checks
