/*
 * Supplies a compile-time table in which a row carries both the input, a source text and its
 * translation, and the outcome expected for it. The parameterized test makes one test case of each
 * row, runs every check on the two texts and accepts one finding at most, so a row can't combine
 * faults that different checks report. Rows hold only pointers to string literals, so nothing is
 * built or owned at run time. PrintTo has to stay in the namespace of the struct, because
 * GoogleTest finds it through the type of its argument.
 */
#pragma once

#include <ostream>

// Source and translation pairs as real programs format them, each with what
// resmerge check must say of it: the check that fires and its message, or
// nothing. The rows that must stay silent include the false positives users
// report against other checkers. Shared by the checks' own test and by the
// differential test against translate-toolkit's pofilter, which also reads
// `pofilter`: why pofilter's printf or braces verdict on the row differs
// from ours (nullptr: it agrees).
namespace check_cases {

// An aggregate filled by position. The members are all const char*, so a member added or moved in
// the middle would shift the meaning of the rows without a compiler error; a new one belongs at
// the end, with a default. check and message go together: a row sets both or leaves both nullptr.
struct PairCase {
    // Becomes part of the GoogleTest test name, so it has to be unique in the table and made of
    // ASCII letters, digits and underscores only; GoogleTest refuses to run a suite with a
    // duplicate or otherwise malformed name.
    const char* name;
    // The C++ escapes matter here: "\n" is a real line break, while "\\n" is a backslash followed
    // by the letter n, as it stands in a resource text. The two are counted apart: "Line one\nLine
    // two" losing its break is reported as a line break, "First\\nSecond" losing its mark as an
    // escaped \n.
    const char* source;
    // Non-ASCII text is written directly in the literal, so the compiler must read and store it as
    // UTF-8. "" is a real value, an empty translation: it is a finding against "Open" and none
    // against "". Arguments may come in another order if they are numbered: "%2$d Dateien in %1$s"
    // fits "%s has %d files", since the plain conversions there count as arguments 1 and 2.
    const char* translation;
    // Must equal the registered name of the check exactly. A surplus conversion has two names,
    // depending on the source: "Saved" has none, so "%s gespeichert" is "printf-added", while "%s
    // saved" has one, so the second %s in "%s gespeichert in %s" is plain "printf".
    const char* check;   // nullptr: no check fires
    // Compared as a whole, not searched for a part. Several faults found by one check are joined
    // with "; " into a single message. For "%*d items" against "%d éléments", the source takes two
    // arguments, the width * and then the number, and the translation takes one. The first pair
    // gives "* in the source is %d here", and the second argument has no partner, which adds "%*d
    // in the source is missing here".
    const char* message; // of that check
    // The default lets rows where both tools agree leave it out. It is independent of check: it
    // explains a row that stays silent here, such as PrintfWidthsMayChange, as well as one that
    // fires, such as PrintfLengthChanged. PairTable does not read it.
    const char* pofilter = nullptr;
};

// Being inline, the array is one object shared by the sources that include it. A row must also
// keep clear of the checks it isn't about: its translation has to differ from a source sentence,
// or "unchanged" fires, and keep its line breaks, outer blanks and & marks. The huge positions sit
// at numeric edges. Twenty nines exceed an unsigned 64-bit integer, which ends near 1.8e19, and
// 9223372036854775807 is the largest signed one, so adding 1 to that zero-based index would
// overflow.
inline constexpr PairCase Pairs[] = {
    // printf: C programs, with lengths, widths and positions.
    {"PrintfSame", "%d files copied", "%d fichiers copiés", nullptr, nullptr},
    {"PrintfTypeChanged", "%d files copied", "%s fichiers copiés", "printf",
     "%d in the source is %s here"},
    {"PrintfLongLong", "Copied %lld of %lld bytes", "%lld von %lld Bytes kopiert", nullptr,
     nullptr},
    {"PrintfLengthChanged", "Copied %lld of %lld bytes", "%ld von %lld Bytes kopiert", "printf",
     "%lld in the source is %ld here",
     "pofilter leaves length modifiers out of its comparison; printf reads a long where a long "
     "long was passed"},
    {"PrintfWidthsMayChange", "%-8s %5.2f%%", "%-10s %5.1f %%", nullptr, nullptr,
     "pofilter compares widths and flags too; they change the layout, not the argument printf "
     "reads, and translators adapt them"},
    {"PrintfOrderSwapped", "%s: %d errors", "%d erreurs : %s", "printf",
     "%s in the source is %d here; %d in the source is %s here"},
    {"PrintfDropped", "%s: %d errors", "%s : erreurs", "printf",
     "%d in the source is missing here"},
    {"PrintfAdded", "Saved", "%s gespeichert", "printf-added",
     "%s here, where the source has no conversion"},
    {"PrintfAddedToPlainText", "Save", "Enregistrer %d", "printf-added",
     "%d here, where the source has no conversion"},
    // Numbers of any length, read without overflow.
    {"PrintfPositionBeyondAnyCall", "%1$s copied", "%99999999999999999999$s kopiert", "printf",
     "%99999999999999999999$s here names an argument beyond the 4096 a call can pass"},
    {"PrintfIndexBeyondAnyCall", "%0:s of %1:d", "%9223372036854775807:s von %1:d", "printf",
     "%9223372036854775807:s here names an argument beyond the 4096 a call can pass"},
    {"PrintfStarPositionBeyond", "%*1$d items", "%*99999999999999999999$d éléments", "printf",
     "*99999999999999999999$ here names an argument beyond the 4096 a call can pass",
     "pofilter reads no position in a * width, so it never sees one beyond any call"},
    {"PrintfZeroPosition", "%1$s copied", "%00$s kopiert", "printf",
     "\"%0\" here is no conversion; a percent sign is %%; %1$s in the source is missing here"},
    {"PrintfExtra", "%s saved", "%s gespeichert in %s", "printf", "%s here is not in the source"},
    {"PrintfWide", "Name: %ls", "Nom : %s", "printf", "%ls in the source is %s here"},
    {"PrintfIntegerSpellings", "%i of %u", "%d sur %u", nullptr, nullptr,
     "%i and %d are the same conversion to printf; pofilter compares their letters"},
    {"PrintfStarWidth", "%*d items", "%d éléments", "printf",
     "* in the source is %d here; %*d in the source is missing here"},
    {"PrintfPositionalReordered", "%1$s copied to %2$s", "Nach %2$s kopiert: %1$s", nullptr,
     nullptr},
    {"PrintfPositionalForPlain", "File %s is %d bytes", "Datei %1$s hat %2$d Bytes", nullptr,
     nullptr},
    {"PrintfPositionalSwapsPlain", "%s has %d files", "%2$d Dateien in %1$s", nullptr, nullptr},
    {"PrintfPositionalMissing", "%1$s copied to %2$s", "Nach %2$s kopiert", "printf",
     "%1$s in the source is missing here"},
    {"PrintfPositionalTypeChanged", "%1$s copied to %2$s", "Nach %2$d kopiert: %1$s", "printf",
     "%2$s in the source is %2$d here"},
    {"PrintfIndexedReordered", "%0:s of %1:d", "%1:d von %0:s", nullptr, nullptr,
     "pofilter does not know Delphi's indexed form %0:s and reads it as %0 or %1"},
    {"PrintfIndexedTypeChanged", "%0:s of %1:d", "%1:s von %0:s", "printf",
     "%1:d in the source is %1:s here"},
    {"PrintfPythonNamed", "%(count)d files in %(dir)s", "%(dir)s: %(count)d Dateien", nullptr,
     nullptr},
    {"PrintfPythonNameTranslated", "%(count)d files", "%(anzahl)d Dateien", "printf",
     "%(count)d in the source is missing here; %(anzahl)d here is not in the source"},
    {"PrintfLonePercentInFormat", "%d%% done", "%d % effectué", "printf",
     "\"% \" here is no conversion; a percent sign is %%",
     "pofilter does not read \"% e\" as a conversion; printf does (the space flag and %e) and "
     "reads a double never passed"},
    // printf: what is no format, though a % stands in it.
    {"PercentAfterNumber", "Done: 100 %", "Fertig: 100 %", nullptr, nullptr},
    {"FrenchPercentIsNoSpaceFlag", "100% of the files", "100 % des fichiers", nullptr, nullptr},
    {"PercentBeforeDash", "Save 50%-off today", "Économisez 50 % aujourd'hui", nullptr, nullptr,
     "pofilter reads \"%-o\" in \"50%-off\"; a '-' flag without a width changes nothing, so this "
     "is a percent sign"},
    {"UrlEscapes", "Read https://example.com/user%20guide%2Fstart for %s",
     "Lisez https://example.com/fr/guide%20utilisateur pour %s", nullptr, nullptr,
     "pofilter reads the URL escape %20u as a conversion; %XX in a URL escapes a byte"},
    {"UrlQueryConversion", "Search https://example.com/?q=%s",
     "Suche https://example.com/de/?q=", "printf", "%s in the source is missing here"},
    // braces: .NET's String.Format and Python's str.format.
    {"BracesSame", "{0} files", "{0} fichiers", nullptr, nullptr},
    {"BracesReordered", "{0} of {1} copied", "{1} sur {0} copiés", nullptr, nullptr},
    {"BracesDropped", "{0} of {1} copied", "{0} copiés", "braces",
     "{1} in the source is missing here"},
    {"BracesFormatted", "Total: {0:N2}", "Gesamt: {0:N2}", nullptr, nullptr},
    {"BracesFormatChanged", "Total: {0:N2}", "Gesamt: {0:C}", nullptr, nullptr,
     "pofilter compares the format after ':' too; it changes how the value is shown, not which "
     "value (N2 and C both take argument 0)"},
    {"BracesIndexChanged", "Total: {0:N2}", "Gesamt: {1:N2}", "braces",
     "{0:N2} in the source is missing here; {1:N2} here is not in the source"},
    {"BracesAlignment", "{0,-10}{1,8:C}", "{0,-12}{1,8:C}", nullptr, nullptr,
     "pofilter compares the alignment after ',' too; it is layout, not the argument taken"},
    {"BracesNameTranslated", "Hello {name}", "Bonjour {nom}", "braces",
     "{name} in the source is missing here; {nom} here is not in the source"},
    {"BracesAutomatic", "{} of {}", "{} sur {}", nullptr, nullptr},
    {"BracesAutomaticDropped", "{} of {}", "{} au total", "braces",
     "{} in the source is missing here"},
    {"BracesAttribute", "{user.name} signed in", "{user.name} s'est connecté", nullptr, nullptr},
    {"BracesConversionChanged", "{0!r} is not valid", "{0} n'est pas valide", nullptr, nullptr,
     "pofilter takes {0!r} for a named placeholder and {0} for another; both take argument 0"},
    {"BracesDoubledAreLiteral", "Use {{name}} for {0}", "Utilisez {{nom}} pour {0}", nullptr,
     nullptr},
    {"BracesLiteralBecomesPlaceholder", "Type {{0}}", "Tapez {0}", "braces",
     "{0} here is not in the source"},
    {"JsonIsNoPlaceholder", "Send {\"id\": 1}", "Envoyer {\"id\": 1, \"lang\": \"fr\"}", nullptr,
     nullptr,
     "pofilter reads JSON text as placeholders; a brace before a quote opens none, and such a "
     "value is never passed to a formatting call, which would fail on it"},
    {"IcuPlural", "{count, plural, one {one file} other {{count} files}}",
     "{count, plural, one {un fichier} other {{count} fichiers}}", nullptr, nullptr,
     "pofilter reads an ICU branch's text as part of a placeholder's name, so every translated "
     "branch is a foreign placeholder to it"},
    {"LoneBrace", "Press { to fold", "Drücken Sie {, um zu falten", nullptr, nullptr},
    {"BracesAutomaticFormatDropped", "{:.2f} MB", "MB", "braces",
     "{:.2f} in the source is missing here"},
    {"BracesAutomaticThousandsDropped", "{:,} files", "fichiers", "braces",
     "{:,} in the source is missing here"},
    {"BracesAutomaticConversionDropped", "Invalid: {!r}", "Non valide", "braces",
     "{!r} in the source is missing here"},
    {"BracesNestedWidthFilledIn", "{0:>{1}}", "{0:>10}", "braces",
     "{1} in the source is missing here"},
    {"BracesNestedKept", "{:{width}.{prec}f} s", "{:{width}.{prec}f} sec.", nullptr, nullptr},
    {"BracesLoneOpenAdded", "{0} files", "{0} fichiers {", "braces",
     "a lone { here opens no placeholder ({{ writes a brace)",
     "pofilter looks for placeholders only; str.format and String.Format throw on a lone brace"},
    {"BracesLoneCloseAdded", "{0} files", "{0} fichiers }", "braces",
     "a lone } here closes no placeholder (}} writes a brace)",
     "pofilter looks for placeholders only; str.format and String.Format throw on a lone brace"},
    {"BracesDoubledMadeSingle", "{{ {0} }}", "{ {0} }", "braces",
     "a lone { here opens no placeholder ({{ writes a brace); a lone } here closes no "
     "placeholder (}} writes a brace)"},
    {"DotNetAlignedAndFormatted", "{0,-10:N2} total", "{0,-12:N2} au total", nullptr, nullptr,
     "pofilter compares the alignment after ',' too; it is layout, not the argument taken"},
    {"IcuArgumentDropped", "{count, plural, one {a file in {dir}} other {{count} files in {dir}}}",
     "{count, plural, one {un fichier} other {{count} fichiers}}", "braces",
     "{dir} in the source is missing here"},
    {"IcuTypedArgument", "{when, date, short} at {price, number, currency}",
     "{price, number, currency} le {when, date, short}", nullptr, nullptr},
    // newlines
    {"NewlinesSame", "Line one\nLine two", "Ligne un\nLigne deux", nullptr, nullptr},
    {"NewlineLost", "Line one\nLine two", "Ligne un Ligne deux", "newlines",
     "1 line break in the source, 0 here"},
    {"EscapedNewlineKept", "First\\nSecond", "Premier\\nSecond", nullptr, nullptr},
    {"EscapedNewlineLost", "First\\nSecond", "Premier Second", "newlines",
     "1 escaped \\n in the source, 0 here"},
    {"BackslashNInPathIsNoNewline", "Folder", "C:\\neu", nullptr, nullptr},
    // whitespace
    {"TrailingBlankKept", "Name: ", "Nom : ", nullptr, nullptr},
    {"TrailingBlankLost", "Name: ", "Nom :", "whitespace",
     "the source ends with \" \", this with \"\""},
    {"LeadingTabLost", "\tIndented", "Eingerückt", "whitespace",
     "the source starts with \"\t\", this with \"\""},
    // accelerators: Qt's and Windows' &.
    {"AcceleratorKept", "&File", "&Fichier", nullptr, nullptr},
    {"AcceleratorLost", "&File", "Fichier", "accelerator", "1 accelerator & in the source, 0 here"},
    {"AcceleratorMoved", "Save &As...", "Speichern &unter...", nullptr, nullptr},
    {"AcceleratorInParentheses", "&File", "ファイル(&F)", nullptr, nullptr},
    {"AcceleratorAdded", "&Open", "&Ouvrir &maintenant", "accelerator",
     "1 accelerator & in the source, 2 here"},
    {"DoubledAmpersandIsText", "Tom && Jerry", "Tom et Jerry", nullptr, nullptr},
    {"AmpersandBeforeBlankIsText", "Fish & Chips", "Poisson frites", nullptr, nullptr},
    {"EntitiesAreText", "&lt;none&gt; &#39;x&#x27;", "&lt;aucun&gt;", nullptr, nullptr},
    // notes, asked for
    {"UnchangedSentence", "Open file", "Open file", "unchanged", "the same as the source"},
    {"UnchangedWordIsFine", "OK", "OK", nullptr, nullptr},
    {"EmptyTranslation", "Open", "", "empty", "empty, the source is not"},
    {"EmptyBoth", "", "", nullptr, nullptr},
};

// GoogleTest names a failing row by this.
inline void PrintTo(const PairCase& c, std::ostream* os) {
    *os << c.name;
}

} // namespace check_cases
