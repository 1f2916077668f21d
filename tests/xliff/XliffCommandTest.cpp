// xliff export and xliff import through the real executable: round trips of
// every value a table holds, what each refuses, and the tools that read XLIFF
// besides us (xmllint with the 1.2 strict schema, translate-toolkit).

#include "tests/cli/RunResmerge.h"
#include "tests/cli/UnderStrace.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using ::testing::Not;
using testing_support::ReadBytes;
using testing_support::RunProcess;

namespace {

namespace fs = std::filesystem;
using resmerge_test::Result;

// Tool runs programs with the test's folder as working directory, so this path has to be absolute
// to be found from there. Only exports of version 1.2 are checked against it; those of 2.0 are
// checked by XPath queries.
const fs::path Schema = fs::path(XLIFF_TEST_DATA) / "xliff-core-1.2-strict.xsd";

// InFolder supplies what the tests lean on: dir, the folder they work in, File, which puts a file
// there, and Run, which runs resmerge with the given arguments. This class adds the outside tools
// that judge the result independently of resmerge's own reader.
class Xliff : public resmerge_test::InFolder {
protected:
    // Runs a tool other than ours in the test's folder.
    Result Tool(const fs::path& program, const std::vector<std::string>& args) {
        // Working in the test's folder lets the arguments be bare names such as "fr.xlf", the same
        // names resmerge is given and prints in its messages.
        testing_support::ProcessOptions options;
        options.workingDir = dir.Path();
        return RunProcess(program, args, options);
    }
    // What xmllint --xpath prints for `expression` on `file`.
    std::string XPath(const std::string& file, const std::string& expression) {
        // --nonet keeps the parser from fetching anything over the network. The exit status is not
        // looked at: callers compare the printed text with an exact value.
        const Result r = Tool("/usr/bin/xmllint", {"--nonet", "--xpath", expression, file});
        std::string out = r.out;
        // Takes off just the one line break that ends the printout, so that a value's own trailing
        // line breaks would still show in a comparison.
        if (out.ends_with('\n'))
            out.pop_back();
        return out;
    }
};

// The bytes of a table as the writer writes it: every LF as CR LF.
std::string Record(const std::string& key, const std::string& value) {
    // The loop runs over the whole record, so line breaks inside a key are converted too:
    // Record("K\nL", "tu") gives "K\r\nL#tu#\r\n". A "#" in either argument is not escaped and
    // would end the field early.
    std::string r;
    for (const char c : key + "#" + value + "#\n")
        r += c == '\n' ? "\r\n" : std::string(1, c);
    return r;
}

// A table, its source and previous source of `n` keys in `encoding`, with
// every value the format carries that XML makes awkward: markup characters,
// "]]>", quotes, line breaks, tabs, inner and trailing blanks, control bytes
// (where the version carries them), empty values, characters of the code
// page (CP932: trail bytes 0x5C and 0x7C). Translated, untranslated,
// changed, obsolete and new keys in turn.
struct Tables {
    // The table holds the translations, source the current source texts and previous the source
    // texts of an earlier state. A key is obsolete when source lacks it, new when the table lacks
    // it, and changed when source and previous differ.
    std::string table, source, previous;
};

// Builds the same three tables on each call with the same arguments. Keys are unique because each
// holds its index and no piece contains a digit. No piece may hold "#", which Record does not
// escape, or a CR, which import refuses in a value.
Tables Generated(int n, const std::string& encoding, bool controls) {
    std::vector<std::string> pieces = {"word", " ",  "\t",    "<",   ">",  "&",  "]]>", "\"",
                                       "'",    "\n", "&amp;", "<b>", "\\", "%s", "  "};
    // XML 1.0 has no way to write these characters, not even as character references. XLIFF 2.0
    // has the <cp> element for them, so the caller asks for them only with that version.
    if (controls)
        pieces.insert(pieces.end(), {"\x01", "\x1F", "\x0B"});
    // Sequences of two, three and four bytes, so that each length of a non-ASCII UTF-8 character
    // is covered.
    if (encoding == "UTF-8") {
        pieces.insert(pieces.end(), {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"});
        // U+FFFE is well-formed UTF-8 but outside the characters XML 1.0 allows, so it is treated
        // like the control bytes.
        if (controls)
            pieces.push_back("\xEF\xBF\xBE"); // U+FFFE
    }
    if (encoding == "CP1251")
        pieces.insert(pieces.end(), {"\xCF\xF0\xE8", "\xB8", "\xA0", "\x98" /* none */});
    // As single bytes, 0x5C is the backslash and 0x7C the vertical bar. Code that went through the
    // text byte by byte instead of character by character would find one inside a letter. The lone
    // 0xB1 is a character of one byte among those of two.
    if (encoding == "CP932")
        pieces.insert(pieces.end(), {"\x83\x5C", "\x95\x5C", "\x82\xA0", "\xB1", "\x83\x7C"});
    // Drops the entry the CP1251 block put last. This holds only as long as nothing else is
    // appended for this encoding between the two blocks.
    if (encoding == "CP1251")
        pieces.pop_back(); // 0x98 stands for nothing in code page 1251
    // The fixed seed makes a failing run repeatable. All random choices share it, so adding,
    // removing or reordering a call below changes every text generated after it.
    unsigned seed = 4242;
    const auto next = [&seed](unsigned range) {
        // A linear congruential generator; the unsigned multiplication wraps around, which is well
        // defined.
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a short cycle, so the upper ones are used.
        // The result lies in 0 to range - 1, and range must not be 0.
        return (seed >> 16) % range;
    };
    const auto text = [&] {
        // The fixed first letter also means that text() never returns an empty string, so empty
        // sources and values come only from the explicit cases in the loop below. It also keeps a
        // value from starting with a line break or tab.
        std::string t = "a"; // no leading blank: reading drops it
        // Draws the number of pieces once, from 0 to 6, so a text may be just "a" or may end in
        // blanks, tabs or line breaks.
        for (unsigned k = next(7); k > 0; --k)
            t += pieces[next(static_cast<unsigned>(pieces.size()))];
        return t;
    };
    Tables t;
    std::string obsolete;
    // The remainders choose what each key is, and as the divisors share no factor the cases meet
    // in many combinations. Key 13 has an empty translation, key 4 is new, key 5 is obsolete and
    // was changed as well.
    for (int i = 0; i < n; ++i) {
        // Keys too: markup, quotes, blanks and line breaks inside them.
        const std::string key =
            "K" + std::to_string(i) +
            (i % 7 == 0 ? pieces[next(static_cast<unsigned>(pieces.size()))] : std::string());
        // An empty source occurs for indexes 0, 11, 22 and so on. At key 33 the value is empty
        // too, as it copies the source.
        const std::string source = i % 11 == 0 ? "" : text();
        // The first condition wins: key 39 is divisible by both 3 and 13 and gets its source text,
        // that is, it counts as untranslated, while key 26 gets the empty value.
        const std::string value = i % 3 == 0 ? source : i % 13 == 0 ? "" : text();
        // For one key in five the previous text is drawn anew, which makes the source look changed
        // and the unit one to review.
        const std::string before = i % 5 == 0 ? text() : source;
        t.previous += Record(key, before);
        if (i % 17 != 5)
            t.source += Record(key, source);
        // Being obsolete goes before being new. Key 175 has remainder 5 by 17 and 4 by 19: it is
        // left out of the source and still stands in the table, as a key in neither could not come
        // back from the export.
        if (i % 17 == 5)
            obsolete += Record(key, value);
        else if (i % 19 != 4)
            t.table += Record(key, value);
    }
    // The obsolete records follow all the others, so the table ends in a run of keys the source
    // lacks, while previous still has them in their numbered places.
    t.table += obsolete;
    return t;
}

// One instance of the round trip: the values given to --version and --encoding.
struct Case {
    std::string version, encoding;
};

// Runs each of its tests once per Case. Both tests start from the same export, one to read it
// back, the other to have it checked from outside.
class XliffRoundTrip : public Xliff, public ::testing::WithParamInterface<Case> {
protected:
    // Exports the generated tables to xx.xlf; the tables.
    Tables Export() {
        const Case c = GetParam();
        // 400 keys are more than 17 times 19, so each pairing of the obsolete and new remainders
        // turns up at least once. Control characters are asked for only with 2.0, as 1.2 refuses
        // to export them.
        const Tables t = Generated(400, c.encoding, c.version == "2.0");
        File("en.txt", t.source);
        File("old.txt", t.previous);
        File("xx.txt", t.table);
        const Result out =
            Run({"xliff", "export", "--version", c.version, "--encoding", c.encoding, "--source",
                 "en.txt", "--previous-source", "old.txt", "xx.txt", "-o", "xx.xlf"});
        // These are EXPECT and not ASSERT because GoogleTest's fatal assertions can only stand in
        // functions that return void. A failed export therefore shows here first and then again in
        // the calling test.
        EXPECT_EQ(out.status, 0) << out.err;
        // Nothing may be reported for tables that can be carried whole, so any warning fails the
        // test.
        EXPECT_EQ(out.err, "");
        return t;
    }
};

TEST_P(XliffRoundTrip, ExportThenImport_GivesTheTableBackByteForByte) {
    const Tables t = Export();
    // The file names the table's encoding: no --encoding needed to come back.
    // Into a new file, the units to review (source changed) taken as they are.
    const Result in = Run({"xliff", "import", "--use-fuzzy", "xx.xlf", "-o", "back.txt"});
    ASSERT_EQ(in.status, 0) << in.err;
    // Equality covers more than the values: the order of records, the obsolete ones at the end,
    // and the absence of the new keys, which are exported without a translation and must not enter
    // the table.
    EXPECT_EQ(ReadBytes(dir / "back.txt"), t.table);
    // Into the table itself, where they keep the values they have.
    const Result again = Run({"xliff", "import", "xx.xlf", "-o", "xx.txt"});
    ASSERT_EQ(again.status, 0) << again.err;
    // The units to review are not taken in this run, yet nothing is lost, because xx.txt still
    // holds the very values that were exported.
    EXPECT_EQ(ReadBytes(dir / "xx.txt"), t.table) << again.err;
}

TEST_P(XliffRoundTrip, XmllintFindsTheFileWellFormed_AndValid_Or_OfTheStructureOf20) {
    if (!fs::exists("/usr/bin/xmllint"))
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    Export();
    const Case c = GetParam();
    // The schema at hand describes 1.2 only. For 2.0, well-formedness is checked with xmllint and
    // the structure with the queries that follow.
    if (c.version == "1.2") {
        const Result lint =
            Tool("/usr/bin/xmllint", {"--noout", "--nonet", "--schema", Schema.string(), "xx.xlf"});
        EXPECT_EQ(lint.status, 0) << lint.err;
        return;
    }
    const Result lint = Tool("/usr/bin/xmllint", {"--noout", "--nonet", "xx.xlf"});
    EXPECT_EQ(lint.status, 0) << lint.err;
    // What the 2.0 core requires of us: the namespace and version, srcLang,
    // file > unit > segment > source (and target), state on the segment.
    const std::string root = "/*[local-name()='xliff' and "
                             "namespace-uri()='urn:oasis:names:tc:xliff:document:2.0']";
    // The queries compare local-name() because a name without a prefix in XPath 1.0 matches only
    // elements in no namespace, and all of these are in XLIFF's.
    EXPECT_EQ(XPath("xx.xlf", "string(" + root + "/@version)"), "2.0");
    EXPECT_NE(XPath("xx.xlf", "string(" + root + "/@srcLang)"), "");
    const std::string units = root + "/*[local-name()='file']/*[local-name()='unit']";
    const std::string unitCount = XPath("xx.xlf", "count(" + units + ")");
    EXPECT_EQ(unitCount, XPath("xx.xlf", "count(//*[local-name()='unit'])"));
    // One segment to a unit: the exporter keeps a value whole and does not split it into
    // sentences.
    EXPECT_EQ(unitCount, XPath("xx.xlf", "count(" + units + "/*[local-name()='segment'])"));
    // Counts the sources that are the first child element of their segment. The number equals that
    // of the units only if no segment lacks its source or puts something before it.
    EXPECT_EQ(unitCount, XPath("xx.xlf", "count(" + units +
                                             "/*[local-name()='segment']/*[local-name()="
                                             "'source'][1][not(preceding-sibling::*)])"));
    // The 2.0 default for an absent state is "initial", but the export is expected to write it out
    // each time.
    EXPECT_EQ(XPath("xx.xlf", "count(//*[local-name()='segment'][not(@state)])"), "0");
    // A target follows its source, and only where the state is not initial
    // must it stand.
    EXPECT_EQ(XPath("xx.xlf", "count(//*[local-name()='segment'][@state!='initial']"
                              "[not(*[local-name()='target'])])"),
              "0");
    EXPECT_EQ(XPath("xx.xlf", "count(//*[local-name()='target'][not(preceding-sibling::*["
                              "local-name()='source'])])"),
              "0");
    // Ids are unique in the file.
    EXPECT_EQ(XPath("xx.xlf", "count(//*[local-name()='unit'][@id = "
                              "preceding-sibling::*[local-name()='unit']/@id])"),
              "0");
}

INSTANTIATE_TEST_SUITE_P(VersionsAndEncodings, XliffRoundTrip,
                         ::testing::Values(Case{"1.2", "UTF-8"}, Case{"1.2", "CP1251"},
                                           Case{"1.2", "CP932"}, Case{"2.0", "UTF-8"},
                                           Case{"2.0", "CP1251"}, Case{"2.0", "CP932"}),
                         [](const auto& info) {
                             // GoogleTest allows only ASCII letters, digits and underscores in the
                             // name of an instance, so "V1.2_UTF-8" has to become "V1_2_UTF_8".
                             std::string name =
                                 "V" + info.param.version + "_" + info.param.encoding;
                             // The cast matters because std::isalnum is undefined for negative
                             // values other than EOF, which a plain char may hold.
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// Six records in the table and one in the source alone cover the states a unit can be exported in,
// for both versions. The file is then imported again, so that a state which reads well in a tool
// but loses a value is noticed too.
TEST_F(Xliff, Export_MapsEachStateAsTheToolsReadIt) {
    // Only HELLO and AGAIN have a different text here than in en.txt. BYE, EMPTY, DONE and NEW do
    // not stand in the old source at all, which must not count as a change.
    File("old.txt", Record("HELLO", "Hi") + Record("OLD", "Old") + Record("AGAIN", "Again?"));
    File("en.txt", Record("HELLO", "Hello") + Record("BYE", "Goodbye") + Record("NEW", "New") +
                       Record("EMPTY", "Some") + Record("DONE", "Done") + Record("AGAIN", "Again"));
    // A value equal to its source, as for BYE and AGAIN, means untranslated. The empty value of
    // EMPTY differs from its source "Some" and so is a translation.
    File("fr.txt", Record("HELLO", "Bonjour") + Record("BYE", "Goodbye") + Record("OLD", "Vieux") +
                       Record("EMPTY", "") + Record("DONE", "Fait") + Record("AGAIN", "Again"));
    struct Expected {
        std::string key, state12, state20, notes;
    };
    // For each key: where its state stands in each version, and its notes.
    const std::vector<Expected> expected = {
        {"HELLO", "needs-review-translation", "initial", "previous source: Hi"},
        {"BYE", "needs-translation", "initial", ""},
        {"OLD", "translated", "translated", "obsolete: the source no longer has this key"},
        {"EMPTY", "translated", "translated", ""},
        {"DONE", "translated", "translated", ""},
        // Still untranslated: the old text tells what changed, as in a PO file.
        {"AGAIN", "needs-translation", "initial", "previous source: Again?"},
        {"NEW", "needs-translation", "initial", "new: not in the table yet"},
    };
    // Both versions write to the same files, so the second round also replaces what the first one
    // left.
    for (const std::string version : {"1.2", "2.0"}) {
        const Result r =
            Run({"xliff", "export", "--version", version, "--language", "fr", "--source", "en.txt",
                 "--previous-source", "old.txt", "fr.txt", "-o", "fr.xlf"});
        ASSERT_EQ(r.status, 0) << r.err;
        std::string unitsInOrder =
            XPath("fr.xlf", "//*[local-name()='" +
                                std::string(version == "1.2" ? "trans-unit" : "unit") + "']/@id");
        // xmllint prints each attribute as a blank, its name and its quoted value. Taking out line
        // breaks makes the text the same whether or not xmllint puts them between the attributes.
        std::erase(unitsInOrder, '\n');
        // The units follow the table, where OLD keeps its place before EMPTY. NEW is put in after
        // BYE, the key it follows in the source.
        EXPECT_EQ(unitsInOrder,
                  " id=\"HELLO\" id=\"BYE\" id=\"NEW\" id=\"OLD\" id=\"EMPTY\" id=\"DONE\" "
                  "id=\"AGAIN\"");
        for (const Expected& e : expected) {
            const std::string unit = "//*[local-name()='" +
                                     std::string(version == "1.2" ? "trans-unit" : "unit") +
                                     "'][@id='" + e.key + "']";
            // Version 1.2 keeps the state on <target>, so even an untranslated unit needs a target
            // there. Version 2.0 keeps it on <segment>, where it can stand without one.
            const std::string state = version == "1.2" ? unit + "/*[local-name()='target']/@state"
                                                       : unit + "/*[local-name()='segment']/@state";
            EXPECT_EQ(XPath("fr.xlf", "string(" + state + ")"),
                      version == "1.2" ? e.state12 : e.state20)
                << version << e.key;
            // The descendant step finds the note at whatever depth the version puts it. string()
            // takes the first match and gives "" when there is none, which is what the keys with
            // empty notes expect.
            std::string notes = XPath("fr.xlf", "string(" + unit + "//*[local-name()='note'])");
            EXPECT_EQ(notes, e.notes) << version << " " << e.key;
        }
        const std::string lang = version == "1.2"
                                     ? "string(//*[local-name()='file']/@target-language)"
                                     : "string(/*/@trgLang)";
        EXPECT_EQ(XPath("fr.xlf", lang), "fr");
        // An untranslated 2.0 unit has no target; a translated empty value has
        // an empty one, which import takes as the empty value.
        if (version == "2.0") {
            EXPECT_EQ(XPath("fr.xlf", "count(//*[@id='BYE']//*[local-name()='target'])"), "0");
            EXPECT_EQ(XPath("fr.xlf", "count(//*[@id='EMPTY']//*[local-name()='target'])"), "1");
        }
        // Without --use-fuzzy the unit HELLO, which is to be reviewed, would not get into the new
        // file. NEW has no translation and stays out either way, so the result equals the six
        // records of fr.txt.
        const Result in = Run({"xliff", "import", "--use-fuzzy", "fr.xlf", "-o", "back.txt"});
        ASSERT_EQ(in.status, 0) << in.err;
        EXPECT_EQ(ReadBytes(dir / "back.txt"), ReadBytes(dir / "fr.txt"));
    }
}

// The comment lines above a record are its unit's note; a line the table's
// encoding cannot read (a stray byte) or holding a control character is
// left out, and import gives back the records alone.
TEST_F(Xliff, Export_CommentLinesAboveARecord_AreItsUnitsNote) {
    // The comment in the source table must not turn up as a note: the expected note of OPEN is
    // made of the lines in fr.txt alone.
    File("en.txt", "/ English\r\nOPEN#Open#\r\nSAVE#Save#\r\n");
    // The second line tries a double slash, blanks at both ends and markup. In the lines above
    // SAVE, 0xE9 with no continuation bytes is not UTF-8, and U+0001 is a control character, so
    // SAVE ends up with no note at all.
    File("fr.txt", "/ Main window\r\n//  keep it short & <clear>  \r\nOPEN#Ouvrir \xc3\xa9#\r\n"
                   "/ caf\xe9\r\n/ \x01\r\nSAVE#Sauver \xc3\xa9#\r\n");
    for (const std::string version : {"1.2", "2.0"}) {
        const Result r = Run({"xliff", "export", "--version", version, "--source", "en.txt",
                              "fr.txt", "-o", "fr.xlf"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string unit = version == "1.2" ? "trans-unit" : "unit";
        const auto notesOf = [&](const std::string& id) {
            return "//*[local-name()='" + unit + "'][@id='" + id + "']//*[local-name()='note']";
        };
        // Only the queries depend on xmllint. Without it the test still runs the import below.
        if (fs::exists("/usr/bin/xmllint")) {
            // The slashes and the blanks around each line are gone, and the two lines are joined
            // by a line break into one note, as the count of 1 confirms.
            EXPECT_EQ(XPath("fr.xlf", "string(" + notesOf("OPEN") + ")"),
                      "Main window\nkeep it short & <clear>")
                << version;
            EXPECT_EQ(XPath("fr.xlf", "count(" + notesOf("OPEN") + ")"), "1") << version;
            EXPECT_EQ(XPath("fr.xlf", "count(" + notesOf("SAVE") + ")"), "0") << version;
            if (version == "1.2") {
                const Result lint = Tool("/usr/bin/xmllint", {"--noout", "--nonet", "--schema",
                                                              Schema.string(), "fr.xlf"});
                EXPECT_EQ(lint.status, 0) << lint.err;
            }
        }
        const Result in = Run({"xliff", "import", "fr.xlf", "-o", "back.txt"});
        ASSERT_EQ(in.status, 0) << in.err;
        // The notes do not come back as comment lines: the new table holds the two records and
        // nothing else.
        EXPECT_EQ(ReadBytes(dir / "back.txt"),
                  "OPEN#Ouvrir \xc3\xa9#\r\nSAVE#Sauver \xc3\xa9#\r\n");
    }
}

// A wrong option value ends with status 2, unlike the status 1 of a file that is refused for what
// it holds.
TEST_F(Xliff, AVersionOrEncodingNoneKnows_IsAUsageError_AndNothingIsWritten) {
    File("en.txt", Record("A", "a"));
    File("fr.txt", Record("A", "x"));
    // This valid export serves as the input of the import case below, so that the encoding's name
    // is the only thing wrong there.
    ASSERT_EQ(Run({"xliff", "export", "--source", "en.txt", "fr.txt", "-o", "fr.xlf"}).status, 0);
    const std::string xlf = ReadBytes(dir / "fr.xlf");
    struct Usage {
        std::vector<std::string> args;
        std::string message;
    };
    // The first two cases would create x.xlf, the third would overwrite fr.txt. Version 2.1 is
    // refused for export although import reads such files.
    const std::vector<Usage> cases = {
        {{"xliff", "export", "--version", "2.1", "--source", "en.txt", "fr.txt", "-o", "x.xlf"},
         "unknown XLIFF version '2.1': give 1.2 or 2.0"},
        {{"xliff", "export", "--encoding", "KOI8-R", "--source", "en.txt", "fr.txt", "-o", "x.xlf"},
         "unknown encoding 'KOI8-R'"},
        {{"xliff", "import", "--encoding", "Shift_JIS", "fr.xlf", "-o", "fr.txt"},
         "unknown encoding 'Shift_JIS'"},
    };
    for (const Usage& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_FALSE(fs::exists(dir / "x.xlf")) << c.message;
        EXPECT_EQ(ReadBytes(dir / "fr.txt"), Record("A", "x")) << c.message;
    }
    // Checked once after all cases, as fr.xlf is at most read by them.
    EXPECT_EQ(ReadBytes(dir / "fr.xlf"), xlf);
}

// ---- refusals: FILE:LINE, exit 1, nothing written ----

TEST_F(Xliff, Export_RefusesWhatTheFileCannotCarry_NamingEachLine) {
    // The table's bytes and the message expected for them. The message names the line the record
    // starts on in fr.txt, which is its position here, as none of these records has a line break
    // inside.
    struct Refused {
        std::string version, encoding, table, message;
    };
    // The letter after the escape in "a\x01z" is chosen so that it ends the escape: a hexadecimal
    // digit there would be read as part of it. Version 1.2 is used for the control characters in a
    // value because 2.0 could carry them.
    const std::vector<Refused> cases = {
        {"1.2", "UTF-8", Record("A", "x") + Record("B", "a\x01z"),
         "fr.txt:2: the value of B holds U+0001, which XLIFF 1.2"},
        {"1.2", "UTF-8", Record("A\x02", "x"),
         "fr.txt:1: the key A\\x02 holds U+0002, which an XML attribute cannot carry"},
        {"2.0", "UTF-8", Record("A", "x") + Record("B", "\xC3"),
         "fr.txt:2: the value of B holds bytes that are not UTF-8"},
        {"2.0", "CP1251", Record("A", "\x98"),
         "fr.txt:1: the value of A holds bytes that are not Windows-1251"},
        // NEC's copy of U+2252 in code page 932: every tool writes 81 E0.
        {"2.0", "CP932", Record("A", "\x87\x90"),
         "fr.txt:1: the value of A holds U+2252 in bytes that Windows-932 writes otherwise"},
        {"2.0", "UTF-8", Record("A", "x") + Record("B", "y") + Record("A", "z"),
         "fr.txt:3: the key A stands twice, first at fr.txt:1"},
    };
    for (const Refused& c : cases) {
        File("en.txt", Record("A", "x") + Record("B", "y"));
        File("fr.txt", c.table);
        // Removed before each run, so that the check for its absence speaks of this case and not
        // of an earlier one.
        fs::remove(dir / "fr.xlf");
        const Result r = Run({"xliff", "export", "--version", c.version, "--encoding", c.encoding,
                              "--source", "en.txt", "fr.txt", "-o", "fr.xlf"});
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_THAT(r.err, HasSubstr(c.message));
        // The refusal says what happened to the output file besides naming the line at fault.
        EXPECT_THAT(r.err, HasSubstr("fr.xlf: not written"));
        EXPECT_FALSE(fs::exists(dir / "fr.xlf")) << c.message;
    }
}

// A unit of an XLIFF 1.2 file, in a file that names `encoding`.
std::string File12(const std::string& units, const std::string& encoding = "UTF-8") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:1.2\" version=\"1.2\">\n"
           "<file original=\"x\" source-language=\"en\" datatype=\"plaintext\">\n"
           "<header><note from=\"resmerge\">table encoding: " +
           encoding + "</note></header>\n<body>\n" + units + "</body></file></xliff>\n";
}

TEST_F(Xliff, Import_RefusesWhatTheTableCannotHold_NamingTheLine_AndWritesNothing) {
    const std::string unitA = "<trans-unit id=\"A\"><source>s</source><target>t</target>"
                              "</trans-unit>\n";
    // An empty encoding means that the import is run without --encoding.
    struct Refused {
        std::string file, encoding, message;
    };
    const std::vector<Refused> cases = {
        {File12(unitA + unitA), "", "x.xlf:7: the id \"A\" stands twice in one <file>"},
        // Two <file>s may hold one id; the key they give is held twice.
        {File12(unitA +
                "</body></file>\n<file original=\"y\" source-language=\"en\" "
                "datatype=\"plaintext\"><body>\n" +
                unitA),
         "", "x.xlf:9: the key A stands twice, first at x.xlf:6"},
        {File12("<trans-unit id=\"A\"><source>s</source><target>t</target>"
                "<target>u</target></trans-unit>\n"),
         "", "x.xlf:6: a unit with two <target>"},
        {File12(unitA, "Shift_JIS"), "",
         "x.xlf:6: the file names the table's encoding \"Shift_JIS\", which resmerge does not "
         "know: give --encoding"},
        {File12(unitA + "<trans-unit id=\"B\" resname=\"A\"><source>s</source></trans-unit>\n"), "",
         "x.xlf:7: the key A stands twice, first at x.xlf:6"},
        {File12("<trans-unit id=\"/A\"><source>s</source></trans-unit>\n"), "",
         "x.xlf:6: a key starting with \"/\", which reads as a comment: /A"},
        {File12("<trans-unit id=\" A\"><source>s</source></trans-unit>\n"), "",
         "x.xlf:6: a key starting with a blank, tab or line break, which reading drops:  A"},
        {File12("<trans-unit id=\"A\" resname=\"\"><source>s</source></trans-unit>\n"), "",
         "x.xlf:6: an empty key, which a table cannot hold"},
        {File12("<trans-unit id=\"A#\"><source>s</source></trans-unit>\n"), "",
         "x.xlf:6: \"#\" in the key, where it would end the key: A#"},
        {File12("<trans-unit id=\"A\"><source>s</source><target>a&#13;b</target>"
                "</trans-unit>\n"),
         "", "x.xlf:6: the value of A holds a CR"},
        {File12("<trans-unit id=\"A\"><source>s</source><target>\xE3\x81\x82</target>"
                "</trans-unit>\n",
                "Windows-1251"),
         "", "x.xlf:6: the value of A holds U+3042, which Windows-1251 lacks"},
        {File12("<trans-unit id=\"A\"><source>s</source><target>\xC3\xA9</target>"
                "</trans-unit>\n"),
         "CP932", "x.xlf:6: the value of A holds U+00E9, which Windows-932 lacks"},
        {File12("<trans-unit id=\"A\"><source>s</source><target>a<ph id=\"1\">{0}</ph></target>"
                "</trans-unit>\n"),
         "", "x.xlf:6: an inline <ph> in a text"},
        {"<xliff xmlns=\"urn:oasis:names:tc:xliff:document:1.1\" version=\"1.1\"><file/></xliff>",
         "",
         "x.xlf:1: not XLIFF 1.2 or 2.0: <xliff> in the namespace "
         "\"urn:oasis:names:tc:xliff:document:1.1\", version \"1.1\""},
        {"<xliff xmlns=\"urn:oasis:names:tc:xliff:document:2.0\" version=\"1.2\"><file/></xliff>",
         "", "x.xlf:1: not XLIFF 1.2 or 2.0"},
        {"<xliff version=\"1.2\"><file/></xliff>", "", "x.xlf:1: not XLIFF 1.2 or 2.0"},
        {File12(unitA).substr(0, 200), "", ": no element found: not an XLIFF file"},
    };
    for (const Refused& c : cases) {
        File("x.xlf", c.file);
        // An existing table with a key that none of the files holds, so that any write at all
        // would be seen in the comparison below.
        File("fr.txt", "OLD#old#\r\n");
        std::vector<std::string> args = {"xliff", "import", "x.xlf", "-o", "fr.txt"};
        if (!c.encoding.empty())
            args.insert(args.end(), {"--encoding", c.encoding});
        const Result r = Run(args);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_THAT(r.err, HasSubstr("fr.txt was not written"));
        EXPECT_EQ(ReadBytes(dir / "fr.txt"), "OLD#old#\r\n") << c.message;
    }
}

TEST_F(Xliff, Import_ReadsWhatTranslationToolsWrite) {
    // Each file: what a tool may have made of a unit, and the table it gives.
    struct Read {
        // The field what describes the case for the failure message only; file is the XLIFF text
        // and table the exact bytes expected from its import.
        std::string what, file, table;
    };
    // Stops after "2." so that each case below supplies the minor version, 0 or 1, together with
    // the closing quote.
    const std::string v20 = "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:2.0\" version=\"2.";
    // An empty target counts as a translation if the unit is approved or has a state past
    // translation, as D and E; with state "new" it gives the source text, as B. In 2.0 a segment
    // without a target also gives its source, so unit B reads "b" + "c". Order attributes 3, 2, 1
    // turn "Rouge.", " ", "Bleu." into "Bleu. Rouge.". The name goes before the id as the key, and
    // paired inline tags vanish while their text stays: "t", "u", "v" give "tuv".
    const std::vector<Read> cases = {
        {"1.2 without resname, states of every kind",
         File12("<trans-unit id=\"A\"><source>s</source><target state=\"final\">t</target>"
                "</trans-unit>\n"
                "<trans-unit id=\"B\"><source>s</source><target state=\"new\"></target>"
                "</trans-unit>\n"
                "<trans-unit id=\"C\"><source>s</source></trans-unit>\n"
                "<trans-unit id=\"D\" approved=\"yes\"><source>s</source><target></target>"
                "</trans-unit>\n"
                "<trans-unit id=\"E\"><source>s</source><target state=\"signed-off\"></target>"
                "</trans-unit>\n"),
         Record("A", "t") + Record("B", "s") + Record("C", "s") + Record("D", "") +
             Record("E", "")},
        {"1.2 in groups, with segmentation marks, alternatives and context skipped",
         File12("<group id=\"g\"><group id=\"h\"><trans-unit id=\"A\" resname=\"K&#10;L\">"
                "<source>s</source><seg-source><mrk mtype=\"seg\" mid=\"1\">x</mrk></seg-source>"
                "<target><mrk mtype=\"seg\" mid=\"1\">t<g id=\"1\">u</g></mrk></target>"
                "<alt-trans><source>o</source><target>p</target></alt-trans>"
                "<context-group><context context-type=\"x\">c</context></context-group>"
                "</trans-unit></group></group>\n"),
         Record("K\nL", "tu")},
        {"2.0 in several segments and ignorables, one still to translate",
         v20 + "0\" srcLang=\"en\"><file id=\"f\"><unit id=\"A\"><originalData><data id=\"d\">"
               "x</data></originalData><segment state=\"translated\"><source>One.</source>"
               "<target>Un.</target></segment><ignorable><source> </source></ignorable>"
               "<segment><source>Two<cp hex=\"1\"/>.</source><target>Deux<cp hex=\"0001\"/>."
               "</target></segment></unit>\n"
               "<unit id=\"B\"><segment><source>a</source><target>b</target></segment>"
               "<segment><source>c</source></segment></unit></file></xliff>\n",
         Record("A", "Un. Deux\x01.") + Record("B", "bc")},
        {"2.0 with its targets in another order than their segments",
         v20 + "0\" srcLang=\"en\"><file id=\"f\"><unit id=\"A\"><segment state=\"translated\">"
               "<source>Red.</source><target order=\"3\">Rouge.</target></segment><ignorable>"
               "<source> </source><target order=\"2\"> </target></ignorable><segment "
               "state=\"translated\"><source>Blue.</source><target order=\"1\">Bleu.</target>"
               "</segment></unit></file></xliff>\n",
         Record("A", "Bleu. Rouge.")},
        {"2.1, its modules skipped",
         v20 + "1\" srcLang=\"en\" xmlns:mda=\"urn:oasis:names:tc:xliff:metadata:2.0\">"
               "<file id=\"f\"><unit id=\"A\" name=\"N\"><mda:metadata><mda:metaGroup>"
               "<mda:meta type=\"x\">y</mda:meta></mda:metaGroup></mda:metadata>"
               "<segment state=\"final\"><source>s</source><target>t<pc id=\"1\">u</pc>"
               "<sm id=\"m\"/>v<em startRef=\"m\"/></target></segment></unit></file></xliff>\n",
         Record("N", "tuv")},
    };
    for (const Read& c : cases) {
        File("x.xlf", c.file);
        // An import keeps values from a table that is already there, so each case has to start
        // without one.
        fs::remove(dir / "fr.txt");
        // Units partly translated or without a state are guesses, taken
        // here to see how they read.
        const Result r = Run({"xliff", "import", "--use-fuzzy", "x.xlf", "-o", "fr.txt"});
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_EQ(ReadBytes(dir / "fr.txt"), c.table) << c.what;
    }
}

// A 1.2 unit segmented as CAT tools segment it: <seg-source> and a target
// of <mrk mtype="seg">, joined in the target's order; a segment left empty
// takes its source text and leaves the unit still to review; a segment
// the target leaves out is refused, as where it goes cannot be told.
TEST_F(Xliff, Import12Segments_JoinInTheTargetsOrder_AnEmptyOneTakingItsSource) {
    const auto unit = [](const std::string& target) {
        return File12("<trans-unit id=\"A\"><source>Hello. World.</source><seg-source><mrk "
                      "mtype=\"seg\" mid=\"1\">Hello.</mrk> <mrk mtype=\"seg\" mid=\"2\">World."
                      "</mrk></seg-source>\n<target state=\"translated\">" +
                      target + "</target></trans-unit>\n");
    };
    struct Case {
        std::string what, target, table;
        int status;
        std::string message;
    };
    // The blank between the two <mrk> belongs to the target and is kept: "Bonjour.", " " and the
    // source text "World." give "Bonjour. World.".
    const std::vector<Case> cases = {
        {"whole",
         "<mrk mtype=\"seg\" mid=\"1\">Bonjour.</mrk> <mrk mtype=\"seg\" mid=\"2\">"
         "Monde.</mrk>",
         "A#Bonjour. Monde.#\r\n", 0, ""},
        {"reordered",
         "<mrk mtype=\"seg\" mid=\"2\">Monde,</mrk> <mrk mtype=\"seg\" mid=\"1\">"
         "bonjour.</mrk>",
         "A#Monde, bonjour.#\r\n", 0, ""},
        {"second empty",
         "<mrk mtype=\"seg\" mid=\"1\">Bonjour.</mrk> <mrk mtype=\"seg\" "
         "mid=\"2\"></mrk>",
         "A#Bonjour. World.#\r\n", 0, ""},
        {"second missing", "<mrk mtype=\"seg\" mid=\"1\">Bonjour.</mrk>", "", 1,
         "x.xlf:7: a target without the segment mid=\"2\" of its <seg-source>"},
    };
    for (const Case& c : cases) {
        File("x.xlf", unit(c.target));
        fs::remove(dir / "fr.txt");
        const Result r = Run({"xliff", "import", "--use-fuzzy", "x.xlf", "-o", "fr.txt"});
        EXPECT_EQ(r.status, c.status) << c.what << r.err;
        if (c.status == 0) {
            EXPECT_EQ(ReadBytes(dir / "fr.txt"), c.table) << c.what;
        } else {
            // The file was removed before the run, so its existence would mean that a refused
            // import had written something.
            EXPECT_FALSE(fs::exists(dir / "fr.txt")) << c.what;
            EXPECT_THAT(r.err, HasSubstr(c.message)) << c.what;
        }
    }
    // Without --use-fuzzy, the partly translated unit leaves the table's value.
    File("x.xlf", unit(cases[2].target));
    File("fr.txt", "A#Ancien#\r\n");
    const Result kept = Run({"xliff", "import", "x.xlf", "-o", "fr.txt"});
    EXPECT_EQ(kept.status, 0) << kept.err;
    EXPECT_EQ(ReadBytes(dir / "fr.txt"), "A#Ancien#\r\n");
    EXPECT_THAT(kept.err, HasSubstr("1 translation is still to review"));
}

// A translation still to review is a guess (a fuzzy matcher's, a
// machine's): in every format, the table keeps what it had for it unless
// --use-fuzzy, and the report counts them.
TEST_F(Xliff, Import_TakesGuessesOnlyWithUseFuzzy_TheTableKeepingWhatItHad) {
    const std::string v20 = "<?xml version=\"1.0\"?>\n<xliff xmlns=\"urn:oasis:names:tc:xliff:"
                            "document:2.0\" version=\"2.0\" srcLang=\"en\"><file id=\"f\">";
    // The state is passed as a whole attribute with its leading blank, or as "" to write none at
    // all, which in XLIFF 2.0 means the same as "initial".
    const auto unit20 = [](const std::string& key, const std::string& state,
                           const std::string& target) {
        return "<unit id=\"" + key + "\"><segment" + state + "><source>s</source><target>" +
               target + "</target></segment></unit>\n";
    };
    const auto unit12 = [](const std::string& key, const std::string& state,
                           const std::string& target) {
        return "<trans-unit id=\"" + key + "\"><source>s</source><target" + state + ">" + target +
               "</target></trans-unit>\n";
    };
    // The flag brings its own line break, so that "" leaves no empty line inside the entry. The
    // line break in front separates it from the entry before.
    const auto entry = [](const std::string& key, const std::string& flag,
                          const std::string& target) {
        return "\n" + flag + "msgctxt \"" + key + "\"\nmsgid \"s\"\nmsgstr \"" + target + "\"\n";
    };
    struct Format {
        std::string what, command, name, file;
    };
    // All four files say the same thing in their own terms: A is a guess for a key the table has,
    // B is a finished translation, and C is a guess for a key the table lacks. That is why a
    // single set of expected results serves them all.
    const std::vector<Format> formats = {
        {"PO #, fuzzy", "po", "x.po",
         "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n" +
             entry("A", "#, fuzzy\n", "guess") + entry("B", "", "bee") +
             entry("C", "#, fuzzy, c-format\n", "new guess")},
        {"1.2 needs-review", "xliff", "x.xlf",
         File12(unit12("A", " state=\"needs-review-translation\"", "guess") +
                unit12("B", " state=\"translated\"", "bee") +
                unit12("C", " state=\"needs-review-meaning\"", "new guess"))},
        {"1.2 needs-translation with a target", "xliff", "x.xlf",
         File12(unit12("A", " state=\"needs-translation\"", "guess") +
                unit12("B", " state=\"final\"", "bee") +
                unit12("C", " state=\"needs-translation\"", "new guess"))},
        {"2.0 initial with a target", "xliff", "x.xlf",
         v20 + unit20("A", "", "guess") + unit20("B", " state=\"translated\"", "bee") +
             unit20("C", " state=\"initial\"", "new guess") + "</file></xliff>\n"},
    };
    // The comment line shows that an import into an existing table changes the values and leaves
    // the rest standing.
    const std::string table = "/ menu\r\nA#old#\r\nB#b#\r\n";
    for (const Format& f : formats) {
        File(f.name, f.file);
        File("fr.txt", table);
        const Result kept = Run({f.command, "import", f.name, "-o", "fr.txt"});
        ASSERT_EQ(kept.status, 0) << f.what << kept.err;
        EXPECT_EQ(ReadBytes(dir / "fr.txt"), "/ menu\r\nA#old#\r\nB#bee#\r\n") << f.what;
        // A is the one that kept its value, "old", and C the one left out, as the table had
        // nothing for it to keep. B is finished and is not counted.
        EXPECT_THAT(kept.err, HasSubstr(f.name + ": 2 translations are still to review, taken "
                                                 "only with --use-fuzzy: 1 kept the value the "
                                                 "table had, 1 left out"))
            << f.what;
        // Written anew, as the first import has already changed B.
        File("fr.txt", table);
        const Result taken = Run({f.command, "import", "--use-fuzzy", f.name, "-o", "fr.txt"});
        ASSERT_EQ(taken.status, 0) << f.what << taken.err;
        EXPECT_EQ(ReadBytes(dir / "fr.txt"), "/ menu\r\nA#guess#\r\nB#bee#\r\nC#new guess#\r\n")
            << f.what;
        // Guesses that were taken on request are no longer reported.
        EXPECT_THAT(taken.err, Not(HasSubstr("to review"))) << f.what;
    }
}

// Neither import uses --use-fuzzy: a unit with no translation is left out in any case, and OLD
// goes only because of --drop-obsolete.
TEST_F(Xliff, Import_LeavesNewKeysUntilTranslated_AndObsoleteOnesWhenAsked) {
    File("en.txt", Record("A", "a") + Record("NEW", "n"));
    File("fr.txt", Record("A", "x") + Record("OLD", "o"));
    ASSERT_EQ(Run({"xliff", "export", "--source", "en.txt", "fr.txt", "-o", "fr.xlf"}).status, 0);
    Result r = Run({"xliff", "import", "--drop-obsolete", "fr.xlf", "-o", "back.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(dir / "back.txt"), Record("A", "x"));
    // A translator translated the new key: it is taken.
    std::string xlf = ReadBytes(dir / "fr.xlf");
    // Matches the writer's exact layout, indentation included. A change of layout fails at the
    // assertion below, which prints the whole file.
    const std::string untranslated = "<segment state=\"initial\">\n        <source>n</source>\n";
    ASSERT_NE(xlf.find(untranslated), std::string::npos) << xlf;
    // Both the state and the target have to change: a target in a segment that is still "initial"
    // would count as a guess.
    xlf.replace(xlf.find(untranslated), untranslated.size(),
                "<segment state=\"translated\">\n        <source>n</source>\n"
                "        <target>N!</target>\n");
    File("fr.xlf", xlf);
    r = Run({"xliff", "import", "fr.xlf", "-o", "back.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    // NEW lands between A and OLD, in the order of the units. OLD is back in back.txt, which lost
    // it in the first import, because this run does not drop obsolete keys.
    EXPECT_EQ(ReadBytes(dir / "back.txt"),
              Record("A", "x") + Record("NEW", "N!") + Record("OLD", "o"));
}

// The occurrence of `call` (strace's when=) that first holds `marker` in
// strace's line when resmerge runs `args` in `folder`; 0 for none. Counted
// in a run of its own, as other calls of the same name come first (the
// sanitizer build probes memory through a write of its own).
int Occurrence(const fs::path& folder, const std::string& call, const std::string& marker,
               const std::vector<std::string>& args, std::string& skip) {
    // This run really carries out the command, so the output file is rewritten, and the caller has
    // to restore it. With -s 64 strace shows up to 64 bytes of each string, so a marker must stand
    // within them.
    const Result r = resmerge_test::UnderStrace(
        folder, {"-e", "trace=" + call, "-o", "calls.log", "-s", "64"}, args, skip);
    const std::string log = ReadBytes(folder / "calls.log");
    // The log is deleted so that the folder holds only what the test and resmerge put there.
    fs::remove(folder / "calls.log");
    // A reason in skip means that strace could not be used; the caller looks at it before it
    // judges the 0.
    if (!skip.empty() || r.status != 0)
        return 0;
    int n = 0;
    // Goes through the log line by line and also handles a last line without a line break. The
    // views point into log, which lives until the function returns.
    for (std::size_t at = 0; at < log.size();) {
        std::size_t end = log.find('\n', at);
        end = end == std::string::npos ? log.size() : end;
        const std::string_view line(log.data() + at, end - at);
        // The parenthesis makes the name match whole, so "renameat" does not count calls of
        // renameat2. strace's when= counts in the same way, by calls of the name that is injected.
        if (line.starts_with(call + "(")) {
            ++n;
            if (line.find(marker) != std::string_view::npos)
                return n;
        }
        at = end + 1;
    }
    return 0;
}

// A read or a write the system fails: told with the file's name and the
// system's reason, and the file that was there is left as it was.
TEST_F(Xliff, AFailedReadOrWrite_IsTold_AndLeavesTheOldFile) {
    File("en.txt", Record("A", "a"));
    File("fr.txt", Record("A", "x"));
    // Exported in the default version, 2.0, while exportArgs asks for 1.2. An export that went
    // through in spite of the error would therefore change the file and be noticed.
    ASSERT_EQ(Run({"xliff", "export", "--source", "en.txt", "fr.txt", "-o", "fr.xlf"}).status, 0);
    const std::string xlf = ReadBytes(dir / "fr.xlf");
    const std::vector<std::string> exportArgs = {
        "xliff", "export", "--version", "1.2", "--source", "en.txt", "fr.txt", "-o", "fr.xlf"};
    const std::vector<std::string> importArgs = {"xliff", "import", "fr.xlf", "-o", "fr.txt"};
    // One injected failure: the system call and the error it returns, the command to run, the
    // message expected, and the file that must keep its content.
    struct Failing {
        std::string call, error;
        std::string marker; // failed where strace's line first holds it; empty: every call
        std::vector<std::string> args;
        std::string message, file;
    };
    // The markers begin with the quote strace puts before a string, so "\"<?xml" matches the write
    // whose data starts there. Failing renameat tests the step after the data has been written
    // without error.
    const std::vector<Failing> cases = {
        {"read", "EIO", "", importArgs,
         "resmerge: fr.xlf: cannot read: Input/output error; fr.txt was not written", "fr.txt"},
        {"write", "ENOSPC", "\"<?xml", exportArgs,
         "resmerge: fr.xlf: writing failed: No space left on device; the file is unchanged",
         "fr.xlf"},
        {"renameat", "EIO", "fr.xlf", exportArgs,
         "resmerge: fr.xlf: writing failed: Input/output error; the file is unchanged", "fr.xlf"},
        {"write", "ENOSPC", "\"A#", importArgs,
         "resmerge: fr.txt: writing failed: No space left on device; the file is unchanged",
         "fr.txt"},
        {"renameat", "EIO", "fr.txt", importArgs,
         "resmerge: fr.txt: writing failed: Input/output error; the file is unchanged", "fr.txt"},
    };
    for (const Failing& c : cases) {
        // Read before the counting run below, which replaces the file.
        const std::string before = ReadBytes(dir / c.file);
        std::string skip;
        std::vector<std::string> strace = {"-e", "trace=" + c.call};
        // With no marker every call fails, and -P limits that to calls on the one path. Otherwise
        // the reads the program makes while it starts would fail as well.
        if (c.marker.empty()) {
            // Only the XLIFF file's reads: the tables' are another test's.
            strace.insert(strace.begin(), {"-P", (dir / "fr.xlf").string()});
            strace.insert(strace.end(), {"-e", "inject=" + c.call + ":error=" + c.error});
        } else {
            const int when = Occurrence(dir.Path(), c.call, c.marker, c.args, skip);
            if (!skip.empty())
                GTEST_SKIP() << skip;
            // 0 would mean that no such call was made, and then no error would be injected and the
            // case would test nothing.
            ASSERT_GT(when, 0) << c.call << " of " << c.marker;
            File(c.file, before); // as the counting run found it
            // Fails only the call that was counted. The run that follows must make the same calls
            // in the same order, which is why the file was put back first.
            strace.insert(strace.end(), {"-e", "inject=" + c.call + ":error=" + c.error +
                                                   ":when=" + std::to_string(when)});
        }
        const Result r = resmerge_test::UnderStrace(dir.Path(), strace, c.args, skip);
        if (!skip.empty())
            GTEST_SKIP() << skip;
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_EQ(ReadBytes(dir / c.file), before) << c.message;
    }
    // Across all cases, with the counting runs undone, the XLIFF file is still the one exported at
    // the start.
    EXPECT_EQ(ReadBytes(dir / "fr.xlf"), xlf);
}

// A translation memory's suggestions as 1.2's <alt-trans>, which translation
// tools show beside a unit: valid against the strict schema, and no
// translation on import.
TEST_F(Xliff, ExportWithMemory_WritesAltTransIn12_ValidAndLeftOutOnImport) {
    // The memory is a pair of tables matched by key: the old source texts and their translations.
    File("old.en.txt", Record("A", "Open the file") + Record("B", "Page 1 of 5"));
    File("old.fr.txt", Record("A", "Ouvrir le fichier") + Record("B", "Page 1 sur 5"));
    // O and P are each close to one text of the memory, with a letter added and with another
    // number. Q resembles neither.
    File("en.txt",
         Record("O", "Open the files") + Record("P", "Page 2 of 5") + Record("Q", "Quit"));
    // Both values equal their source, so the units are untranslated, and Q is not in the table at
    // all.
    const std::string table = Record("O", "Open the files") + Record("P", "Page 2 of 5");
    File("fr.txt", table);
    const Result r = Run({"xliff", "export", "--version", "1.2", "--source", "en.txt", "--memory",
                          "old.en.txt=old.fr.txt", "fr.txt", "-o", "fr.xlf"});
    ASSERT_EQ(r.status, 0) << r.err;
    // "Open the files" has 14 characters, 13 of them shared with "Open the file"; 13 / 14 is 92.9
    // percent, in keeping with the 93 expected.
    EXPECT_EQ(XPath("fr.xlf", "string(//*[@id='O']/*[local-name()='alt-trans']/@match-quality)"),
              "93");
    EXPECT_EQ(XPath("fr.xlf", "string(//*[@id='O']/*[local-name()='alt-trans']/*[local-name()="
                              "'target'])"),
              "Ouvrir le fichier");
    // The memory holds "Page 1 sur 5". The number that changed in the source, 1 to 2, is changed
    // in the suggestion as well.
    EXPECT_EQ(XPath("fr.xlf", "string(//*[@id='P']/*[local-name()='alt-trans']/*[local-name()="
                              "'target'])"),
              "Page 2 sur 5");
    // The origin names the table, the line and the key the suggestion was taken from: B is the
    // second record of old.fr.txt.
    EXPECT_EQ(XPath("fr.xlf", "string(//*[@id='P']/*[local-name()='alt-trans']/@origin)"),
              "old.fr.txt:2 B");
    EXPECT_EQ(XPath("fr.xlf", "count(//*[@id='Q']/*[local-name()='alt-trans'])"), "0");
    if (fs::exists("/usr/bin/xmllint")) {
        const Result valid =
            Tool("/usr/bin/xmllint", {"--noout", "--nonet", "--schema", Schema.string(), "fr.xlf"});
        EXPECT_EQ(valid.status, 0) << valid.err;
    }
    const Result in = Run({"xliff", "import", "fr.xlf", "-o", "fr.txt"});
    ASSERT_EQ(in.status, 0) << in.err;
    // The suggestions were not taken: O and P keep their source texts and Q is not added.
    EXPECT_EQ(ReadBytes(dir / "fr.txt"), table);

    // Without --version the export is 2.0, where --memory is a usage error: status 2, and no file.
    const Result v20 = Run({"xliff", "export", "--source", "en.txt", "--memory",
                            "old.en.txt=old.fr.txt", "fr.txt", "-o", "fr2.xlf"});
    EXPECT_EQ(v20.status, 2);
    EXPECT_THAT(v20.err, HasSubstr("--version 1.2"));
    EXPECT_FALSE(fs::exists(dir / "fr2.xlf"));
}

// ---- translate-toolkit ----

bool HaveTranslateToolkit() {
    // The tests that follow need different ones of these programs, but each runs only when all
    // three are there.
    return fs::exists("/usr/bin/xliff2po") && fs::exists("/usr/bin/po2xliff") &&
           fs::exists("/usr/bin/pomerge");
}

// Each entry of a PO file as translate-toolkit reads it: key (msgctxt, or the
// location xliff2po gives a unit's id), source, translation.
std::string Entries(Xliff& test, const fs::path& compare, const std::string& po,
                    const std::string& keyFrom) {
    (void)test;
    // The script prints the entries in a form that can be compared as text, and keyFrom tells it
    // which field holds the key. It does not run in the test's folder, so callers pass full paths.
    const Result r = RunProcess("/usr/bin/python3", {compare.string(), keyFrom, po},
                                testing_support::ProcessOptions{});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

// Takes one table to PO on two routes, directly and by way of XLIFF and xliff2po, and expects the
// same entries from both. That checks the 1.2 export against a reader that is not ours.
TEST_F(Xliff, TranslateToolkit_Xliff2poReadsThe12ExportAsPoExportWritesTheTable) {
    if (!HaveTranslateToolkit())
        GTEST_SKIP() << "translate-toolkit is not installed";
    // Keys as translate-toolkit keeps them in a location (no blanks); values
    // of every awkward kind.
    std::string source, table;
    const std::vector<std::string> values = {"<b>&amp; ]]> \"q\" 'a'", "line\none\ttab  end ",
                                             "caf\xC3\xA9 \xE2\x82\xAC", "%s {0} \\n"};
    // Keys with remainder 3 by 4 are left out of the table and so are new, even ones keep the
    // source text and are untranslated, and the others are translated. The index at the end of
    // each value keeps the source texts distinct.
    for (std::size_t i = 0; i < 40; ++i) {
        const std::string key = "KEY_" + std::to_string(i) + ".x";
        const std::string value = values[i % values.size()] + std::to_string(i);
        source += Record(key, value);
        if (i % 4 != 3)
            table += Record(key, i % 2 == 0 ? value : "fr " + value);
    }
    File("en.txt", source);
    // GONE is not in the source, which adds an obsolete key to the comparison.
    File("fr.txt", table + Record("GONE", "old"));
    ASSERT_EQ(
        Run({"xliff", "export", "--version", "1.2", "--source", "en.txt", "fr.txt", "-o", "fr.xlf"})
            .status,
        0);
    ASSERT_EQ(Run({"po", "export", "--source", "en.txt", "fr.txt", "-o", "fr.po"}).status, 0);
    const Result conv = Tool("/usr/bin/xliff2po", {"fr.xlf", "tk.po"});
    ASSERT_EQ(conv.status, 0) << conv.err;
    const fs::path compare = fs::path(XLIFF_TEST_DATA) / "po_entries.py";
    const std::string ours = Entries(*this, compare, (dir / "fr.po").string(), "msgctxt");
    const std::string theirs = Entries(*this, compare, (dir / "tk.po").string(), "location");
    EXPECT_EQ(theirs, ours);
    // Makes sure that the lists hold entries: two empty outputs would be equal too.
    EXPECT_THAT(ours, HasSubstr("'KEY_1.x'\n"));
}

TEST_F(Xliff, TranslateToolkit_ATranslationMergedBackByPomergeImports) {
    if (!HaveTranslateToolkit())
        GTEST_SKIP() << "translate-toolkit is not installed";
    File("en.txt", Record("A", "Hello <b>") + Record("B", "Two\nlines & more") + Record("C", "c"));
    // A and C equal their source and are untranslated; B has a translation that has to survive the
    // trip unchanged.
    File("fr.txt",
         Record("A", "Hello <b>") + Record("B", "Deux\nlignes & plus") + Record("C", "c"));
    ASSERT_EQ(
        Run({"xliff", "export", "--version", "1.2", "--source", "en.txt", "fr.txt", "-o", "fr.xlf"})
            .status,
        0);
    // The agency's way through translate-toolkit: XLIFF to PO, translate,
    // PO merged back into the XLIFF file.
    ASSERT_EQ(Tool("/usr/bin/xliff2po", {"fr.xlf", "fr.po"}).status, 0);
    std::string po = ReadBytes(dir / "fr.po");
    // The translation is empty although the table holds the source text for A: xliff2po sees an
    // untranslated unit, not one translated by the same words.
    const std::string a = "msgid \"Hello <b>\"\nmsgstr \"\"";
    ASSERT_NE(po.find(a), std::string::npos) << po;
    po.replace(po.find(a), a.size(), "msgid \"Hello <b>\"\nmsgstr \"Bonjour <b>\"");
    File("fr.po", po);
    const Result merge = Tool("/usr/bin/pomerge", {"-t", "fr.xlf", "-i", "fr.po", "-o", "m.xlf"});
    ASSERT_EQ(merge.status, 0) << merge.err;
    // Shows that pomerge did change the file, before anything is concluded from its import.
    EXPECT_NE(ReadBytes(dir / "m.xlf"), ReadBytes(dir / "fr.xlf"));
    const Result in = Run({"xliff", "import", "m.xlf", "-o", "back.txt"});
    ASSERT_EQ(in.status, 0) << in.err;
    // No --use-fuzzy was given, so the unit pomerge filled in must have counted as translated. C,
    // still untranslated, comes back as its source text.
    EXPECT_EQ(ReadBytes(dir / "back.txt"),
              Record("A", "Bonjour <b>") + Record("B", "Deux\nlignes & plus") + Record("C", "c"));
}

// What the README says of the route: pomerge finds the unit of a PO entry
// by its source text, since the ids xliff2po gives never match; where keys
// share a source text, every translation of them lands on the first key.
TEST_F(Xliff, TranslateToolkit_PomergeMatchesBySourceText_KeysSharingOneLoseTheirOwn) {
    if (!HaveTranslateToolkit())
        GTEST_SKIP() << "translate-toolkit is not installed";
    // A and B share the source "Open" but have translations of their own; C has a source text to
    // itself and serves as the control.
    File("en.txt", Record("A", "Open") + Record("B", "Open") + Record("C", "Save"));
    File("fr.txt", Record("A", "Ouvrir") + Record("B", "Ouvre") + Record("C", "Enregistrer"));
    ASSERT_EQ(
        Run({"xliff", "export", "--version", "1.2", "--source", "en.txt", "fr.txt", "-o", "fr.xlf"})
            .status,
        0);
    ASSERT_EQ(Tool("/usr/bin/xliff2po", {"fr.xlf", "fr.po"}).status, 0);
    std::string po = ReadBytes(dir / "fr.po");
    // Each search text includes the closing quote, so "Ouvre" does not match inside "Ouvrir" or in
    // a text already replaced.
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"msgstr \"Ouvrir\"", "msgstr \"Ouvrir le fichier\""},
             {"msgstr \"Ouvre\"", "msgstr \"Ouvre-le\""},
             {"msgstr \"Enregistrer\"", "msgstr \"Sauvegarder\""}}) {
        ASSERT_NE(po.find(from), std::string::npos) << po;
        po.replace(po.find(from), from.size(), to);
    }
    File("fr.po", po);
    ASSERT_EQ(Tool("/usr/bin/pomerge", {"-t", "fr.xlf", "-i", "fr.po", "-o", "m.xlf"}).status, 0);
    const Result in = Run({"xliff", "import", "m.xlf", "-o", "back.txt"});
    ASSERT_EQ(in.status, 0) << in.err;
    // Both edits went to A, where the later one, "Ouvre-le", replaced "Ouvrir le fichier". B keeps
    // the value it was exported with, and C gets its new one.
    EXPECT_EQ(ReadBytes(dir / "back.txt"),
              Record("A", "Ouvre-le") + Record("B", "Ouvre") + Record("C", "Sauvegarder"));
}

// po2xliff drops msgctxt, where a PO file of ours keeps the key, and writes
// XLIFF 1.1: a file it made is refused by name, never read without its keys.
TEST_F(Xliff, TranslateToolkit_Po2xliffOfOurPoExport_IsRefusedAsXliff11) {
    if (!HaveTranslateToolkit())
        GTEST_SKIP() << "translate-toolkit is not installed";
    File("en.txt", Record("A", "a") + Record("B", "b"));
    File("fr.txt", Record("A", "x") + Record("B", "y"));
    ASSERT_EQ(Run({"po", "export", "--source", "en.txt", "fr.txt", "-o", "fr.po"}).status, 0);
    ASSERT_EQ(Tool("/usr/bin/po2xliff", {"fr.po", "fr.xlf"}).status, 0);
    // An existing table, so that the refusal can be seen to leave it as it was.
    File("back.txt", "OLD#o#\r\n");
    const Result in = Run({"xliff", "import", "fr.xlf", "-o", "back.txt"});
    EXPECT_EQ(in.status, 1);
    EXPECT_THAT(in.err, HasSubstr("fr.xlf:2: not XLIFF 1.2 or 2.0"));
    EXPECT_EQ(ReadBytes(dir / "back.txt"), "OLD#o#\r\n");
}

} // namespace
