// What po export writes, as gettext's tools keep it, and what it and po
// import refuse or convert: obsolete empty values through every rewriting
// tool, bytes gettext stops at, code pages asked for on import.

#include "tests/cli/RunResmerge.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

using ::testing::HasSubstr;
using testing_support::ReadBytes;

namespace {

namespace fs = std::filesystem;
using resmerge_test::Result;

// Adds to the folder fixture a way to run programs other than resmerge, so that a test can hand
// files back and forth between the two.
class PoTools : public resmerge_test::InFolder {
protected:
    // The program runs in the test's own folder, so plain names such as fr.po in its arguments
    // mean the files the test has written there.
    Result Tool(const std::string& program, const std::vector<std::string>& args) {
        testing_support::ProcessOptions options;
        options.workingDir = dir.Path();
        return testing_support::RunProcess(program, args, options);
    }
};

// An obsolete key with an empty value, with and without the text it was
// translated from, beside a live one.
TEST_F(PoTools, ObsoleteEmptyValues_SurviveEveryGettextToolThatRewritesTheFile) {
    // One missing tool skips the whole test, so a machine without gettext reports a skip and not a
    // failure.
    for (const char* tool : {"msgcat", "msgattrib", "msguniq", "msgmerge"})
        if (!fs::exists(std::string("/usr/bin/") + tool))
            GTEST_SKIP() << "GNU gettext is not installed";
    // Only GONE has an earlier source text. LOST stands in neither source file, and en.txt has
    // just LIVE, so both GONE and LOST are exported as obsolete.
    File("old.txt", "GONE#Gone#\r\n");
    File("en.txt", "LIVE#Live#\r\n");
    // Serves as input and as expected result: after export, rewriting and import the table must
    // come back byte for byte.
    const std::string table = "LIVE#Vivant#\r\nGONE##\r\nLOST##\r\n";
    File("fr.txt", table);
    ASSERT_EQ(Run({"po", "export", "--source", "en.txt", "--previous-source", "old.txt", "fr.txt",
                   "-o", "fr.po"})
                  .status,
              0);
    // Checks the export itself first, so that a failure further down points to a rewriting tool or
    // to the import.
    ASSERT_EQ(Tool("/usr/bin/msgfmt", {"-c", "-o", "/dev/null", "fr.po"}).status, 0);
    // msgmerge needs a template as its second file; a copy of the export made by msgcat takes that
    // part.
    ASSERT_EQ(Tool("/usr/bin/msgcat", {"-o", "fr.pot", "fr.po"}).status, 0);
    // The first string of each row is the program, the rest are its arguments.
    const std::vector<std::vector<std::string>> tools = {
        {"/usr/bin/msgcat", "-o", "out.po", "fr.po"},
        {"/usr/bin/msgattrib", "-o", "out.po", "fr.po"},
        {"/usr/bin/msguniq", "-o", "out.po", "fr.po"},
        {"/usr/bin/msgmerge", "-q", "-o", "out.po", "fr.po", "fr.pot"},
    };
    for (const auto& tool : tools) {
        // Without this, a tool that wrote nothing would be judged by the output of the one before
        // it.
        fs::remove(dir / "out.po");
        const Result rewritten = Tool(tool[0], {tool.begin() + 1, tool.end()});
        ASSERT_EQ(rewritten.status, 0) << tool[0] << rewritten.err;
        const Result in = Run({"po", "import", "out.po", "-o", "back.txt"});
        ASSERT_EQ(in.status, 0) << tool[0] << in.err;
        EXPECT_EQ(ReadBytes(dir / "back.txt"), table) << tool[0];
    }
}

TEST_F(PoTools, Export_RefusesWhatGettextStopsAt_NamingTheLine_AndWritesNothing) {
    struct Case {
        std::string table;
        std::vector<std::string> options;
        std::string told;
    };
    // The number after t.txt is the line of the record: B stands on the second line, so t.txt:2. A
    // control byte within a key is told as the visible text \x04. The Hebrew bytes are only
    // letters of that kind when read as CP1255, hence the option.
    const std::vector<Case> cases = {
        {"A#x#\r\nB#a\x04z#\r\n", {}, "t.txt:2: the source text of B holds the byte 0x04"},
        {"A\x04#x#\r\n", {}, "t.txt:1: the key A\\x04 holds the byte 0x04"},
        {"A#\xF9\xEC\xE5\xED#\r\n",
         {"--encoding", "CP1255"},
         "t.txt:1: the source text of A holds Hebrew letters, on which gettext's tools abort"},
    };
    for (const Case& c : cases) {
        const Result r = ExportItself(c.table, c.options);
        EXPECT_EQ(r.status, 1) << c.told;
        EXPECT_THAT(r.err, HasSubstr(c.told));
        // A refused export must not leave a file behind that could be taken for a finished one.
        EXPECT_FALSE(fs::exists(dir / "t.po")) << c.told;
    }
}

TEST_F(PoTools, Export_RefusesASourceDateEpochThatIsNoTimeOfFourDigitYears) {
    File("t.txt", "A#x#\r\n");
    struct Case {
        const char* epoch;
        int status;
    };
    // 253402300799 is the last second of the year 9999 in UTC, and one more would need a year of
    // five digits. Zero is a valid time. A negative number, digits followed by letters and a
    // number too big for 64 bits are refused.
    for (const Case c : {Case{"253402300799", 0}, Case{"0", 0}, Case{"253402300800", 1},
                         Case{"-1", 1}, Case{"12abc", 1}, Case{"99999999999999999999", 1}}) {
        // An accepted case leaves t.po behind, which would make the existence check of the next
        // refused case fail.
        fs::remove(dir / "t.po");
        // env sets the variable for this one process, so the test's own environment stays as it
        // was. RESMERGE must hold the path of the program under test.
        const Result r = Tool("/usr/bin/env",
                              {std::string("SOURCE_DATE_EPOCH=") + c.epoch, std::getenv("RESMERGE"),
                               "po", "export", "--source", "t.txt", "t.txt", "-o", "t.po"});
        EXPECT_EQ(r.status, c.status) << c.epoch << r.err;
        EXPECT_EQ(fs::exists(dir / "t.po"), c.status == 0) << c.epoch;
        if (c.status != 0) {
            EXPECT_THAT(r.err, HasSubstr("SOURCE_DATE_EPOCH")) << c.epoch;
        }
    }
    // With "-" as output the PO text arrives on standard output. The date is given in UTC and to
    // the minute, so 23:59:59 shows as 23:59.
    const Result last =
        Tool("/usr/bin/env", {"SOURCE_DATE_EPOCH=253402300799", std::getenv("RESMERGE"), "po",
                              "export", "--source", "t.txt", "t.txt", "-o", "-"});
    EXPECT_THAT(last.out, HasSubstr("PO-Revision-Date: 9999-12-31 23:59+0000"));
}

TEST_F(PoTools, ImportWithEncoding_WritesTheTableInThatCodePage_RefusingALetterItLacks) {
    const std::string header = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=%s\\n\"\n\n";
    // Puts the charset in place of the two characters %s and appends the entries. They must
    // already be in that charset, since nothing is converted here.
    const auto po = [&](const std::string& charset, const std::string& entries) {
        std::string h = header;
        h.replace(h.find("%s"), 2, charset);
        return h + entries;
    };
    struct Case {
        std::string po;
        std::string encoding;
        int status;
        std::string result; // the table, or what is told
    };
    const std::vector<Case> cases = {
        // What msgconv -t UTF-8 makes of a CP1251 export comes back in CP1251.
        {po("UTF-8", "msgctxt \"A\"\nmsgid \"x\"\nmsgstr \"\xD0\x9F\xD1\x80\xD0\xB8\"\n"), "CP1251",
         0, "A#\xCF\xF0\xE8#\r\n"},
        // SHIFT_JIS, through iconv, into CP932: the trail byte 0x5C stays.
        {po("SHIFT_JIS", "msgctxt \"A\"\nmsgid \"x\"\nmsgstr \"\x95\x5C\"\n"), "CP932", 0,
         "A#\x95\x5C#\r\n"},
        {po("UTF-8", "msgctxt \"A\"\nmsgid \"x\"\nmsgstr \"ok\"\n\n"
                     "msgctxt \"B\"\nmsgid \"x\"\nmsgstr \"\xE2\x82\xAC \xE4\xB8\x80\"\n"),
         "CP1251", 1, "in.po:8: the value of B holds U+4E00, which Windows-1251 lacks"},
    };
    for (const Case& c : cases) {
        File("in.po", c.po);
        // An older table stands at the output path in each case, so a successful import must
        // replace it entirely, OLD included.
        File("t.txt", "OLD#x#\r\n");
        const Result r = Run({"po", "import", "--encoding", c.encoding, "in.po", "-o", "t.txt"});
        EXPECT_EQ(r.status, c.status) << c.result << r.err;
        if (c.status == 0) {
            EXPECT_EQ(ReadBytes(dir / "t.txt"), c.result);
        } else {
            EXPECT_THAT(r.err, HasSubstr(c.result));
            // After a refusal the older table is still there, byte for byte: the letters are
            // checked before the output is touched.
            EXPECT_EQ(ReadBytes(dir / "t.txt"), "OLD#x#\r\n");
        }
    }
}

// A character whose second byte is 0x5C, a backslash in ASCII, then an
// escaped line break, through msgconv into each charset of that kind: the
// escapes are read on the file's bytes, as gettext reads them.
TEST_F(PoTools, MsgconvToACharsetWithBackslashTrailBytes_ImportsTheTableBack) {
    // msgfmt is needed too, to check what msgconv wrote before it is imported.
    for (const char* tool : {"msgconv", "msgfmt"})
        if (!fs::exists(std::string("/usr/bin/") + tool))
            GTEST_SKIP() << "GNU gettext is not installed";
    struct Case {
        const char* charset;
        const char* codePage;
        // Written into the table and expected back from the import that names the code page; utf8
        // is the same character as expected from the import that names none.
        std::string character; // in the code page
        std::string utf8;
    };
    // The code page is the one the table is written in, the charset the one msgconv turns the PO
    // file into. They need not have the same bytes: in the JOHAB row the character is D4 CC in the
    // table, and its 0x5C appears only after msgconv.
    const std::vector<Case> cases = {
        {"SHIFT_JIS", "CP932", "\x95\x5C", "\xE8\xA1\xA8"}, // 表
        {"BIG5", "CP950", "\xA4\x5C", "\xE4\xB9\x88"},      // 么
        {"BIG5-HKSCS", "CP950", "\xA4\x5C", "\xE4\xB9\x88"},
        {"GB18030", "CP936", "\x81\x5C", "\xE4\xB9\x97"}, // 乗
        {"JOHAB", "CP949", "\xD4\xCC", "\xE4\xB9\xAD"},   // 乭, E5 5C in JOHAB
    };
    for (const Case& c : cases) {
        // This is one record: the value of K is the character, a line break and OK. The break
        // stands directly behind the character, so a backslash byte misread as an escape would
        // spoil the break as well.
        const std::string table = "K#" + c.character + "\r\nOK#\r\n";
        File("t.txt", table);
        ASSERT_EQ(Run({"po", "export", "--encoding", c.codePage, "--source", "t.txt", "t.txt", "-o",
                       "t.po"})
                      .status,
                  0)
            << c.charset;
        const Result conv =
            Tool("/usr/bin/msgconv", {"-t", c.charset, "-o", "converted.po", "t.po"});
        ASSERT_EQ(conv.status, 0) << c.charset << conv.err;
        // gettext's own reader must accept the converted file first, so a failing import cannot be
        // blamed on a broken input.
        ASSERT_EQ(Tool("/usr/bin/msgfmt", {"-c", "-o", "/dev/null", "converted.po"}).status, 0)
            << c.charset;
        // Removed for each charset, so that the bytes compared below come from this import.
        fs::remove(dir / "back.txt");
        const Result back =
            Run({"po", "import", "--encoding", c.codePage, "converted.po", "-o", "back.txt"});
        ASSERT_EQ(back.status, 0) << c.charset << back.err;
        EXPECT_EQ(ReadBytes(dir / "back.txt"), table) << c.charset;
        fs::remove(dir / "utf8.txt");
        // The same file imported without --encoding gives a table in UTF-8, which shows that the
        // character itself was understood and not just carried along as bytes.
        ASSERT_EQ(Run({"po", "import", "converted.po", "-o", "utf8.txt"}).status, 0) << c.charset;
        EXPECT_EQ(ReadBytes(dir / "utf8.txt"), "K#" + c.utf8 + "\r\nOK#\r\n") << c.charset;
    }
}

// Each entry says the format of its source, so that msgfmt -c compares the
// translation's conversions with it, in gettext's own words for each kind.
TEST_F(PoTools, Export_FlagsEachFormat_SoThatMsgfmtChecksTheTranslation) {
    if (!fs::exists("/usr/bin/msgfmt"))
        GTEST_SKIP() << "GNU gettext is not installed";
    // One key for each outcome: C, P and D hold conversions of three different kinds, N a percent
    // sign that is no conversion, and T no percent sign at all.
    File("en.txt", "C#%d of %s#\r\nP#%(n)d files#\r\nD#%0:s of %1:d#\r\nN#100 %#\r\n"
                   "T#Plain#\r\n");
    // C and D swap their arguments by number, as %2$s before %1$d. The types still belong to the
    // same arguments, so msgfmt must accept them.
    File("fr.txt", "C#%2$s : %1$d#\r\nP#%(n)d fichiers#\r\nD#%1:d de %0:s#\r\n"
                   "N#100 %#\r\nT#Simple#\r\n");
    ASSERT_EQ(Run({"po", "export", "--source", "en.txt", "fr.txt", "-o", "fr.po"}).status, 0);
    const std::string po = ReadBytes(dir / "fr.po");
    // Each string has the flag line directly above msgctxt, so a flag on the wrong entry would not
    // match. For T the search only shows that the entry is there; the check after the loop rules
    // out a c-format flag.
    for (const char* entry : {"#, c-format\nmsgctxt \"C\"", "#, python-format\nmsgctxt \"P\"",
                              "#, object-pascal-format\nmsgctxt \"D\"",
                              "#, no-c-format\nmsgctxt \"N\"", "\nmsgctxt \"T\""}) {
        EXPECT_NE(po.find(entry), std::string::npos) << entry << "\n" << po;
    }
    EXPECT_EQ(po.find("#, c-format\nmsgctxt \"T\""), std::string::npos);
    const Result good = Tool("/usr/bin/msgfmt", {"-c", "-o", "/dev/null", "fr.po"});
    EXPECT_EQ(good.status, 0) << good.err;

    // A %d turned into %s: msgfmt -c now sees it.
    File("fr.txt", "C#%s de %s#\r\n");
    // The export still succeeds with the wrong conversion, as comparing formats is left to msgfmt.
    ASSERT_EQ(Run({"po", "export", "--source", "en.txt", "fr.txt", "-o", "fr.po"}).status, 0);
    const Result bad = Tool("/usr/bin/msgfmt", {"-c", "-o", "/dev/null", "fr.po"});
    EXPECT_NE(bad.status, 0);
    // Shows that msgfmt failed over the conversions and not for another reason. The words are
    // matched in English.
    EXPECT_THAT(bad.err, HasSubstr("format specifications"));
}

// Suggestions from a translation memory go where translators' tools read
// them: fuzzy entries with the memory's text as #| msgid, as msgmerge writes
// its matches, so that gettext lists exactly them as fuzzy and an import
// never ships them unreviewed.
TEST_F(PoTools, ExportWithMemory_WritesSuggestionsAsFuzzyEntries_ThatGettextListsAsSuch) {
    for (const char* tool : {"msgfmt", "msgattrib"})
        if (!fs::exists(std::string("/usr/bin/") + tool))
            GTEST_SKIP() << "GNU gettext is not installed";
    // The two old files form the memory: the records are paired by key, so A links "Save the file"
    // to its French text and B does the same for "Open the file".
    File("old.en.txt", "A#Save the file#\r\nB#Open the file#\r\n");
    File("old.fr.txt", "A#Enregistrer le fichier#\r\nB#Ouvrir le fichier#\r\n");
    // S has the same text as A in the memory under another key, O differs from B by one letter, N
    // has nothing like it in the memory, and D is already translated.
    File("en.txt", "S#Save the file#\r\nO#Open the files#\r\nN#Quit#\r\nD#Done#\r\n");
    // S, O and N still hold the English text, so they count as untranslated and may get
    // suggestions; D has a value of its own, which must stay.
    const std::string table = "S#Save the file#\r\nO#Open the files#\r\nN#Quit#\r\nD#Fait#\r\n";
    File("fr.txt", table);
    // The memory is given as source file, equals sign, translation file.
    ASSERT_EQ(Run({"po", "export", "--source", "en.txt", "--memory", "old.en.txt=old.fr.txt",
                   "fr.txt", "-o", "fr.po"})
                  .status,
              0);
    const std::string po = ReadBytes(dir / "fr.po");
    // Even an exact match is marked fuzzy. It has no #| line, as the memory's text is the same as
    // the msgid.
    EXPECT_THAT(po, HasSubstr("#, fuzzy\nmsgctxt \"S\"\nmsgid \"Save the file\"\n"
                              "msgstr \"Enregistrer le fichier\"\n"));
    EXPECT_THAT(po, HasSubstr("#, fuzzy\n#| msgid \"Open the file\"\nmsgctxt \"O\"\n"
                              "msgid \"Open the files\"\nmsgstr \"Ouvrir le fichier\"\n"));
    // Without a match the entry stays empty and is not filled with the English text from the
    // table.
    EXPECT_THAT(po, HasSubstr("msgctxt \"N\"\nmsgid \"Quit\"\nmsgstr \"\"\n"));
    const Result check = Tool("/usr/bin/msgfmt", {"-c", "-o", "/dev/null", "fr.po"});
    EXPECT_EQ(check.status, 0) << check.err;
    // --no-wrap keeps long strings on one line. Only the msgctxt lines are used below.
    const Result fuzzy = Tool("/usr/bin/msgattrib", {"--only-fuzzy", "--no-wrap", "fr.po"});
    ASSERT_EQ(fuzzy.status, 0) << fuzzy.err;
    std::vector<std::string> keys;
    // Collects the keys in file order: find stops at the next msgctxt, 9 steps over that word, the
    // space and the opening quote, and the key runs up to the closing quote. The keys here hold no
    // quotes, so no escapes need handling.
    for (std::size_t at = 0; (at = fuzzy.out.find("msgctxt \"", at)) != std::string::npos;) {
        at += 9;
        keys.push_back(fuzzy.out.substr(at, fuzzy.out.find('"', at) - at));
    }
    // D and N are missing from the list, as neither of them carries a suggestion.
    EXPECT_EQ(keys, (std::vector<std::string>{"S", "O"}));

    // Unreviewed, the suggestions stay out of the table; reviewed, they go in.
    File("back.txt", table);
    ASSERT_EQ(Run({"po", "import", "fr.po", "-o", "back.txt"}).status, 0);
    EXPECT_EQ(ReadBytes(dir / "back.txt"), table);
    std::string reviewed = po;
    // Takes away the 9 characters of the flag line, line break included, the way a translator
    // accepts an entry. Only S is accepted; O keeps its flag, and so its English text stays in the
    // table below.
    reviewed.erase(reviewed.find("#, fuzzy\nmsgctxt \"S\""), 9);
    File("fr.po", reviewed);
    ASSERT_EQ(Run({"po", "import", "fr.po", "-o", "back.txt"}).status, 0);
    EXPECT_EQ(ReadBytes(dir / "back.txt"),
              "S#Enregistrer le fichier#\r\nO#Open the files#\r\nN#Quit#\r\nD#Fait#\r\n");

    // The same text's translation, trusted, is a translation.
    ASSERT_EQ(Run({"po", "export", "--source", "en.txt", "--memory", "old.en.txt=old.fr.txt",
                   "--trust-exact", "fr.txt", "-o", "fr.po"})
                  .status,
              0);
    // The blank line directly before msgctxt shows that S has no flag line any more. fr.txt has
    // not changed since the first export, so the difference comes from --trust-exact.
    EXPECT_THAT(ReadBytes(dir / "fr.po"), HasSubstr("\n\nmsgctxt \"S\"\nmsgid \"Save the file\"\n"
                                                    "msgstr \"Enregistrer le fichier\"\n"));
}

} // namespace
