// po export and po import through the real executable: the PO file they
// write, what they refuse, export and import giving the table back for every
// value the format carries, and GNU gettext's own tools reading the PO file.

#include "tests/cli/RunResmerge.h"
#include "tests/support/ScopedLocale.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

using ::testing::HasSubstr;
using testing_support::ReadBytes;
using testing_support::ScopedLocale;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

namespace fs = std::filesystem;
using resmerge_test::Result;
using namespace std::string_literals;

class Po : public resmerge_test::InFolder {
protected:
    // The PO file without its header: the entries, each after a blank line.
    std::string Entries(const std::string& po) {
        const std::size_t end = po.find("\n\n");
        return end == std::string::npos ? "" : po.substr(end + 1);
    }
};

// Under C.UTF-8, as CI runs, the locale says nothing of a legacy table's
// code page: it is detected and the report says which and from what, or,
// where the detector cannot be sure, the export is refused. A locale with a
// legacy codeset is the user's word and is taken as it is.
TEST_F(Po, Export_OfALegacyTableUnderCUtf8_DetectsItsCodePage_OrRefusesWhenUnsure) {
    struct Case {
        std::string what, table, locale, charset, told;
    };
    const std::string cyrillic =
        "MENU_FILE#\xD4\xE0\xE9\xEB#\r\nMENU_OPEN#\xCE\xF2\xEA\xF0\xFB\xF2\xFC...#\r\nMENU_SAVE#"
        "\xD1\xEE\xF5\xF0\xE0\xED\xE8\xF2\xFC#\r\nMENU_QUIT#\xC2\xFB\xF5\xEE\xE4#\r\nMSG_SAVED#"
        "\xD4\xE0\xE9\xEB \xF1\xEE\xF5\xF0\xE0\xED\xB8\xED#\r\nMSG_ERROR#\xCE\xF8\xE8\xE1\xEA\xE0 "
        "\xEF\xF0\xE8 \xF7\xF2\xE5\xED\xE8\xE8 \xF4\xE0\xE9\xEB\xE0#\r\n";
    const std::vector<Case> cases = {
        {"Windows-1251", cyrillic, "C.UTF-8", "CP1251", "Windows-1251, as uchardet detects it"},
        {"Windows-1252",
         "MENU_FILE#Fichier#\r\nMENU_OPEN#Ouvrir...#\r\nMSG_SAVED#Fichier enregistr\xE9#\r\n"
         "MSG_ERROR#Erreur \xE0 la lecture du fichier, r\xE9"
         "essayez#\r\nMSG_DEL#\xC9l\xE9ment "
         "supprim\xE9, d\xE9j\xE0 vu#\r\nMSG_NEXT#Suivant \xE0 c\xF4t\xE9#\r\n",
         "C.UTF-8", "CP1252", "Windows-1252, as uchardet detects it"},
        {"Windows-932",
         "MENU_FILE#\x83t\x83@\x83"
         "C\x83\x8B#\r\nMENU_OPEN#\x8AJ\x82\xAD...#\r\nMENU_SAVE#\x95\xDB"
         "\x91\xB6#\r\nMENU_QUIT#\x8FI\x97\xB9#\r\nMSG_SAVED#\x83t\x83@\x83"
         "C\x83\x8B\x82\xF0\x95"
         "\xDB\x91\xB6\x82\xB5\x82\xDC\x82\xB5\x82\xBD#\r\nMSG_ERROR#\x83t\x83@\x83"
         "C\x83\x8B\x82"
         "\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x92\x86\x82\xC9\x83G\x83\x89\x81["
         "\x82\xAA\x94\xAD\x90"
         "\xB6\x82\xB5\x82\xDC\x82\xB5\x82\xBD#\r\n",
         "C.UTF-8", "CP932", "Windows-932, as uchardet detects it"},
        {"Windows-1250",
         "MENU_FILE#Plik#\r\nMENU_OPEN#Otw\xF3rz...#\r\nMENU_QUIT#Zako\xF1"
         "cz#\r\nMSG_SAVED#Plik "
         "zosta\xB3 zapisany#\r\nMSG_ERROR#B\xB3\xB9"
         "d podczas odczytu pliku, spr\xF3"
         "buj "
         "ponownie#\r\nMSG_DEL#Usuni\xEAto element \x9Fr\xF3"
         "d\xB3owy#\r\n",
         "C.UTF-8", "CP1250", "Windows-1250, as uchardet detects it"},
        {"too short to tell", "A#caf\xE9#\r\n", "C.UTF-8", "",
         "fr.txt: not UTF-8, and uchardet takes it for Windows-1250, but from only 1 byte "
         "beyond ASCII: name its encoding with --encoding"},
        {"the user's codeset", cyrillic, "ru_RU.CP1251", "CP1251", ""},
    };
    for (const Case& c : cases) {
        File("fr.txt", c.table);
        fs::remove(dir / "fr.po");
        testing_support::ProcessOptions locale;
        locale.unset = {"LC_ALL", "LC_CTYPE"};
        locale.set = {"LANG=" + c.locale};
        const Result r =
            Run({"po", "export", "--source", "fr.txt", "fr.txt", "-o", "fr.po"}, locale);
        if (c.charset.empty()) {
            EXPECT_EQ(r.status, 1) << c.what;
            EXPECT_THAT(r.err, HasSubstr(c.told)) << c.what;
            EXPECT_FALSE(fs::exists(dir / "fr.po")) << c.what;
            continue;
        }
        ASSERT_EQ(r.status, 0) << c.what << r.err;
        EXPECT_THAT(ReadBytes(dir / "fr.po"), HasSubstr("charset=" + c.charset + "\\n")) << c.what;
        if (c.told.empty())
            EXPECT_EQ(r.err, "") << c.what;
        else
            EXPECT_THAT(r.err, HasSubstr("resmerge: fr.txt: not UTF-8: " + c.told)) << c.what;
    }
}

TEST_F(Po, Export_WritesAnEntryPerKeyInTheTablesOrder_AMissingKeyWhereTheSourceHasIt) {
    File("old.txt", "HELLO#Hi#\r\nBYE#Goodbye#\r\nOLD#Old#\r\n");
    File("en.txt", "HELLO#Hello#\r\nBYE#Goodbye#\r\nNEW#New \"one\"#\r\nEMPTY#Some#\r\n"
                   "ML#line one\nline two#\r\nBLANK##\r\n");
    File("fr.txt", "HELLO#Bonjour#\r\nBYE#Goodbye#\r\nOLD#Vieux#\r\nEMPTY##\r\n"
                   "ML#ligne \\un\nligne\tdeux #\r\nBLANK#Vide#\r\n");
    const Result r = Run({"po", "export", "--source", "en.txt", "--previous-source", "old.txt",
                          "fr.txt", "-o", "fr.po"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Entries(ReadBytes(dir / "fr.po")), R"(
#, fuzzy
#| msgid "Hi"
msgctxt "HELLO"
msgid "Hello"
msgstr "Bonjour"

msgctxt "BYE"
msgid "Goodbye"
msgstr ""

#. new: not in the table yet
msgctxt "NEW"
msgid "New \"one\""
msgstr ""

#~ msgctxt "OLD"
#~ msgid "Old"
#~ msgstr "Vieux"

#. empty on purpose: the value is empty
msgctxt "EMPTY"
msgid "Some"
msgstr ""

msgctxt "ML"
msgid ""
"line one\n"
"line two"
msgstr ""
"ligne \\un\n"
"ligne\tdeux "

msgctxt "BLANK"
msgid ""
msgstr "Vide"
)");
}

// The comment lines above a record are a note for its translator; a line
// the file could not carry as it is (a byte that is not UTF-8, a control
// character) is left out, and import gives back the records alone.
TEST_F(Po, Export_CommentLinesAboveARecord_AreItsExtractedComments) {
    File("en.txt", "/ English\r\nOPEN#Open#\r\nSAVE#Save#\r\n");
    File("fr.txt", "/ Main window\r\n//  keep it short  \r\nOPEN#Ouvrir \xc3\xa9#\r\n"
                   "/ caf\xe9\r\n/ \x01\r\nSAVE#Sauver \xc3\xa9#\r\n");
    const Result r = Run({"po", "export", "--source", "en.txt", "fr.txt", "-o", "fr.po"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Entries(ReadBytes(dir / "fr.po")), R"(
#. Main window
#. keep it short
msgctxt "OPEN"
msgid "Open"
msgstr "Ouvrir é"

msgctxt "SAVE"
msgid "Save"
msgstr "Sauver é"
)");
    const Result in = Run({"po", "import", "fr.po", "-o", "back.txt"});
    ASSERT_EQ(in.status, 0) << in.err;
    EXPECT_EQ(ReadBytes(dir / "back.txt"), "OPEN#Ouvrir \xc3\xa9#\r\nSAVE#Sauver \xc3\xa9#\r\n");
    if (!fs::exists("/usr/bin/msgfmt"))
        GTEST_SKIP() << "GNU gettext (msgfmt) is not installed";
    testing_support::ProcessOptions options;
    options.workingDir = dir.Path();
    const Result msgfmt =
        testing_support::RunProcess("/usr/bin/msgfmt", {"-c", "-o", "/dev/null", "fr.po"}, options);
    EXPECT_EQ(msgfmt.status, 0) << msgfmt.err;
}

TEST_F(Po, ExportHeader_NamesLanguageCharsetAndDate) {
    struct Case {
        std::string table;
        std::string bytes;
        std::vector<std::string> options;
        std::string language;
        std::string charset;
    };
    const std::vector<Case> cases = {
        {"fr.txt", "A#\xC3\xA9t\xC3\xA9#\r\n", {}, "fr", "UTF-8"},
        {"app.pt-BR.txt", "A#x#\r\n", {}, "pt_BR", "UTF-8"},
        {"strings_de.txt", "A#x#\r\n", {"--language", "de_AT"}, "de_AT", "UTF-8"},
        {"ru.txt",
         "A#\xCF\xF0\xE8\xE2\xE5\xF2#\r\n",
         {"--encoding", "Windows-1251"},
         "ru",
         "CP1251"},
        {"ja.txt", "A#\x83\x5C#\r\n", {"--encoding", "932"}, "ja", "CP932"},
    };
    for (const Case& c : cases) {
        File(c.table, c.bytes);
        std::vector<std::string> args = {"env",
                                         "SOURCE_DATE_EPOCH=86400",
                                         std::getenv("RESMERGE"),
                                         "po",
                                         "export",
                                         "--source",
                                         c.table,
                                         c.table,
                                         "-o",
                                         "-"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        testing_support::ProcessOptions options;
        options.workingDir = dir.Path();
        const Result r =
            testing_support::RunProcess("/usr/bin/env", {args.begin() + 1, args.end()}, options);
        ASSERT_EQ(r.status, 0) << c.table << r.err;
        EXPECT_THAT(r.out, HasSubstr("\"Language: " + c.language + "\\n\"\n")) << c.table;
        EXPECT_THAT(r.out, HasSubstr("charset=" + c.charset + "\\n\"\n")) << c.table;
        EXPECT_THAT(r.out, HasSubstr("\"PO-Revision-Date: 1970-01-02 00:00+0000\\n\"")) << c.table;
    }
    // A table that is not UTF-8 is in the code page of the user's locale.
    File("uk.txt", "A#\xEF\xF0\xE8\xE2\xB3\xF2#\r\n");
    testing_support::ProcessOptions options;
    options.workingDir = dir.Path();
    const Result legacy =
        testing_support::RunProcess("/usr/bin/env",
                                    {"LC_ALL=uk_UA.UTF-8", std::getenv("RESMERGE"), "po", "export",
                                     "--source", "uk.txt", "uk.txt", "-o", "-"},
                                    options);
    EXPECT_THAT(legacy.out, HasSubstr("charset=CP1251\\n"));
}

TEST_F(Po, Export_RefusesWhatAPoFileCannotCarry_NamingEachLine_AndWritesNothing) {
    struct Case {
        std::string what;
        std::string table;
        std::vector<std::string> options;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"NUL",
         "A#x#\r\nB#nul\0byte#\r\n"s,
         {},
         {"t.txt:2: the source text of B holds a NUL byte"}},
        {"not UTF-8",
         "A#ok#\r\nK\xFF#x#\r\n",
         {"--encoding", "UTF-8"},
         {"t.txt:2: the key K\\xFF holds bytes that are not UTF-8"}},
        {"not CP1251",
         "A#\x98#\r\n",
         {"--encoding", "CP1251"},
         {"t.txt:1: the source text of A holds bytes"}},
        {"twice",
         "A#1#\r\nB#2#\r\n\r\nA#3#\r\n",
         {},
         {"t.txt:4: the key A stands twice, first at t.txt:1: "}},
    };
    for (const Case& c : cases) {
        const Result r = ExportItself(c.table, c.options);
        EXPECT_EQ(r.status, 1) << c.what;
        for (const std::string& line : c.lines)
            EXPECT_THAT(r.err, HasSubstr(line)) << c.what;
        EXPECT_FALSE(fs::exists(dir / "t.po")) << c.what;
    }
}

// A UTF-8 table that met a stray byte is UTF-8 to the window, and so to po
// export: its letters go out as UTF-8 whatever the locale's code page, the
// stray byte as an escape that msgfmt takes and po import gives back.
TEST_F(Po, Utf8TableWithAStrayByte_ExportsAsUtf8AndComesBackByteForByte) {
    const ScopedLocale locale("fr_FR.UTF-8"); // Windows-1252, were the table not UTF-8
    const std::string table = "A#caf\xc3\xa9 cr\xc3\xa8me#\r\nB#d\xe9j\xc3\xa0 vu#\r\n"
                              "C#\xc3\xa9t\xc3\xa9#\r\n";
    File("en.txt", "A#coffee#\r\nB#seen#\r\nC#summer#\r\n");
    File("fr.txt", table);
    const Result out = Run({"po", "export", "--source", "en.txt", "fr.txt", "-o", "fr.po"});
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.err, "fr.txt:2: warning: the value of B holds bytes that are not UTF-8, written "
                       "as escapes: msgfmt takes them, but msgcat, msgmerge and the other tools "
                       "that rewrite a PO file drop them\n");
    const std::string po = ReadBytes(dir / "fr.po");
    EXPECT_THAT(po, HasSubstr("charset=UTF-8\\n"));
    EXPECT_THAT(po, HasSubstr("msgstr \"caf\xc3\xa9 cr\xc3\xa8me\"\n"));
    EXPECT_THAT(po, HasSubstr("msgstr \"d\\351j\xc3\xa0 vu\"\n"));

    const Result in = Run({"po", "import", "fr.po", "-o", "back.txt"});
    ASSERT_EQ(in.status, 0) << in.err;
    EXPECT_EQ(ReadBytes(dir / "back.txt"), table);

    if (!fs::exists("/usr/bin/msgfmt"))
        GTEST_SKIP() << "GNU gettext (msgfmt) is not installed";
    testing_support::ProcessOptions options;
    options.workingDir = dir.Path();
    const Result msgfmt = testing_support::RunProcess(
        "/usr/bin/msgfmt", {"-c", "--statistics", "-o", "/dev/null", "fr.po"}, options);
    EXPECT_EQ(msgfmt.status, 0) << msgfmt.err;
    EXPECT_THAT(msgfmt.err, HasSubstr("3 translated messages"));
}

TEST_F(Po, Export_WarnsOfATrailingLineBreakOnlyOneSideHas) {
    File("en.txt", "A#one\n#\r\nB#two#\r\n");
    File("fr.txt", "A#un#\r\nB#deux#\r\n");
    const Result r = Run({"po", "export", "--source", "en.txt", "fr.txt", "-o", "fr.po"});
    EXPECT_EQ(r.status, 0);
    EXPECT_THAT(r.err, HasSubstr("fr.txt:1: warning: A: "));
    EXPECT_EQ(r.err.find("B:"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "fr.po"));
}

TEST_F(Po, Import_TakesTheSourceTextForAnEmptyMsgstrAndLeavesNewKeysUntilTranslated) {
    File("fr.po",
         "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
         "msgctxt \"A\"\nmsgid \"Hello\"\nmsgstr \"Bonjour\"\n\n"
         "msgctxt \"B\"\nmsgid \"Bye\"\nmsgstr \"\"\n\n"
         "#. empty on purpose: the value is empty\nmsgctxt \"E\"\nmsgid \"x\"\nmsgstr \"\"\n\n"
         "#. new: not in the table yet\nmsgctxt \"N\"\nmsgid \"New\"\nmsgstr \"\"\n\n"
         "#. new: not in the table yet\nmsgctxt \"T\"\nmsgid \"Two\"\nmsgstr \"Deux\"\n\n"
         "#~ msgctxt \"O\"\n#~ msgid \"Old\"\n#~ msgstr \"\"\n#~ \"Vieux\"\n");
    const Result all = Run({"po", "import", "fr.po", "-o", "-"});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.out, "A#Bonjour#\r\nB#Bye#\r\nE##\r\nT#Deux#\r\nO#Vieux#\r\n");
    const Result dropped = Run({"po", "import", "--drop-obsolete", "fr.po", "-o", "fr.txt"});
    EXPECT_EQ(dropped.status, 0) << dropped.err;
    EXPECT_EQ(ReadBytes(dir / "fr.txt"), "A#Bonjour#\r\nB#Bye#\r\nE##\r\nT#Deux#\r\n");
}

TEST_F(Po, Import_RefusesAValueTheTableCannotCarry_NamingItsLine) {
    File("fr.po", "msgctxt \"A\"\nmsgid \"x\"\nmsgstr \"a#b\"\n");
    File("fr.txt", "A#old#\r\n");
    const Result r = Run({"po", "import", "fr.po", "-o", "fr.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("fr.po:1: the value of A holds \"#\", which ends a field of a "
                                 "table\nresmerge: fr.po: holds what a table cannot; fr.txt was "
                                 "not written\n"));
    EXPECT_EQ(ReadBytes(dir / "fr.txt"), "A#old#\r\n");
    File("bad.po", "msgctxt \"A\"\nmsgid \"x\nmsgstr \"y\"\n");
    const Result bad = Run({"po", "import", "bad.po", "-o", "fr.txt"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_THAT(bad.err, HasSubstr("bad.po:2: a malformed string"));
}

// ---- round trips ----

// A table and its source of `n` keys in `encoding`, every value one the
// format carries: line breaks, tabs, inner and trailing blanks, backslashes,
// quotes, control bytes, empty values, a double-byte trail byte 0x5C. About
// a third of the keys are translated, a third untranslated, some obsolete (at
// the end, where gettext's tools keep them) and some only in the source.
struct Pair {
    std::string table, source;
};

Pair Generated(int n, const std::string& encoding) {
    // "%%" where a "%s" would make the value a format, which msgfmt -c then
    // compares with the source's: random texts would not agree.
    std::vector<std::string> pieces = {"word", " ",    "\t", "\\", "\"", "\\n",
                                       "\n",   "\x01", "'",  "%%", "{0}"};
    if (encoding == "UTF-8")
        pieces.insert(pieces.end(), {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"});
    if (encoding == "CP1251")
        pieces.insert(pieces.end(), {"\xCF\xF0\xE8", "\xB8", "\xA0"});
    if (encoding == "CP932")
        pieces.insert(pieces.end(), {"\x83\x5C", "\x95\x5C", "\x82\xA0", "\xB1"});
    unsigned seed = 12345;
    const auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    const auto text = [&] {
        std::string t = "a"; // no leading blank: reading drops it
        for (unsigned k = next(6); k > 0; --k)
            t += pieces[next(static_cast<unsigned>(pieces.size()))];
        return t;
    };
    const auto record = [](const std::string& key, const std::string& value) {
        std::string r;
        for (const char c : key + "#" + value + "#\n")
            r += c == '\n' ? "\r\n" : std::string(1, c);
        return r;
    };
    Pair pair;
    std::string obsolete;
    for (int i = 0; i < n; ++i) {
        const std::string key = "K" + std::to_string(i) + (i % 7 == 0 ? pieces[next(5)] : "");
        std::string source = i % 11 == 0 ? "" : text();
        std::string value = i % 3 == 0 ? source : i % 13 == 0 ? "" : text();
        // msgfmt -c refuses a trailing line break on one side only.
        if (source.ends_with('\n') != value.ends_with('\n') && !source.empty() && !value.empty())
            value += source.ends_with('\n') ? "\n" : "";
        if (source.ends_with('\n') != value.ends_with('\n') && !source.empty() && !value.empty())
            value.pop_back();
        // gettext's tools drop an obsolete entry that is not translated, so
        // an obsolete key with an empty value would not survive msgcat.
        if (i % 17 == 5 && value.empty())
            value = "a";
        if (i % 17 != 5)
            pair.source += record(key, source);
        if (i % 17 == 5)
            obsolete += record(key, value);
        else if (i % 19 != 4)
            pair.table += record(key, value);
    }
    pair.table += obsolete;
    return pair;
}

class RoundTrip : public Po, public ::testing::WithParamInterface<std::string> {};

TEST_P(RoundTrip, ExportThenImport_GivesTheTableBack) {
    const Pair pair = Generated(400, GetParam());
    File("en.txt", pair.source);
    File("xx.txt", pair.table);
    const Result out = Run(
        {"po", "export", "--encoding", GetParam(), "--source", "en.txt", "xx.txt", "-o", "xx.po"});
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.err, "");
    const Result in = Run({"po", "import", "xx.po", "-o", "back.txt"});
    ASSERT_EQ(in.status, 0) << in.err;
    EXPECT_EQ(ReadBytes(dir / "back.txt"), pair.table);
}

// gettext's own tools: msgfmt -c accepts the file; msgcat writes it back in
// its own layout, which imports to the same table.
TEST_P(RoundTrip, GettextAcceptsThePoFile_AndWhatMsgcatWritesImportsToTheSameTable) {
    if (!fs::exists("/usr/bin/msgfmt") || !fs::exists("/usr/bin/msgcat"))
        GTEST_SKIP() << "GNU gettext (msgfmt, msgcat) is not installed";
    const Pair pair = Generated(400, GetParam());
    File("en.txt", pair.source);
    File("xx.txt", pair.table);
    ASSERT_EQ(Run({"po", "export", "--encoding", GetParam(), "--source", "en.txt", "xx.txt", "-o",
                   "xx.po"})
                  .status,
              0);
    testing_support::ProcessOptions options;
    options.workingDir = dir.Path();
    const Result msgfmt = testing_support::RunProcess(
        "/usr/bin/msgfmt", {"-c", "--statistics", "-o", "/dev/null", "xx.po"}, options);
    EXPECT_EQ(msgfmt.status, 0) << msgfmt.err;
    const Result msgcat =
        testing_support::RunProcess("/usr/bin/msgcat", {"-o", "cat.po", "xx.po"}, options);
    ASSERT_EQ(msgcat.status, 0) << msgcat.err;
    EXPECT_NE(ReadBytes(dir / "cat.po"), ReadBytes(dir / "xx.po")); // rewrapped, really rewritten
    const Result in = Run({"po", "import", "cat.po", "-o", "back.txt"});
    ASSERT_EQ(in.status, 0) << in.err;
    EXPECT_EQ(ReadBytes(dir / "back.txt"), pair.table);
}

INSTANTIATE_TEST_SUITE_P(Encodings, RoundTrip, ::testing::Values("UTF-8", "CP1251", "CP932"),
                         [](const auto& info) {
                             return info.param == "UTF-8" ? "UTF8" : info.param;
                         });

} // namespace
