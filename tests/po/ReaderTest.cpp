// The PO reader in this process: strings and escapes as gettext reads them,
// the entry's parts into the catalogue message, and the line of a fault.

#include "po/Reader.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using catalog::State;

const std::string Header = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

// The message of a file of one entry, after the header; fails the test when
// it is refused.
catalog::Message Only(const std::string& entry) {
    po::File file;
    po::Problem problem;
    std::vector<catalog::Message> messages;
    EXPECT_TRUE(po::Read(Header + entry, file, problem,
                         [&](catalog::Message& m) { messages.push_back(m); }))
        << problem.line << ": " << problem.text;
    EXPECT_EQ(messages.size(), 1u);
    return messages.empty() ? catalog::Message() : messages.front();
}

TEST(PoReader, Escapes_ReadAsGettextReadsThem) {
    struct Case {
        const char* quoted;
        std::string text;
    };
    const Case cases[] = {
        {R"("a\nb\tc\rd")", "a\nb\tc\rd"},  {R"("\a\b\f\v")", "\a\b\f\v"}, {R"("\\ \"")", "\\ \""},
        {R"("\101\1012")", "AA2"},          // at most three octal digits
        {R"("\x41\x4142\x7e")", "AB~"},     // every hex digit, the low byte kept
        {R"("\xC3\xA9")", "\xC3\xA9"},      // bytes that make UTF-8 together
        {"\"a\" \"b\"\n\"c\"", "abc"},      // strings run on, on the line and after it
        {"\"\xC3\xA9\\\\\"", "\xC3\xA9\\"}, // a letter before a backslash
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            Only(std::string("msgctxt \"K\"\nmsgid \"s\"\nmsgstr ") + c.quoted + "\n").translation,
            c.text)
            << c.quoted;
}

TEST(PoReader, EntryParts_BecomeTheMessage) {
    const catalog::Message fuzzy = Only("#. a note\n#, c-format, fuzzy\n#| msgid \"old\"\n"
                                        "msgctxt \"K\"\nmsgid \"new\"\nmsgstr \"neu\"\n");
    EXPECT_EQ(fuzzy.key, "K");
    EXPECT_EQ(fuzzy.source, "new");
    EXPECT_TRUE(fuzzy.hasPrevious);
    EXPECT_EQ(fuzzy.previousSource, "old");
    EXPECT_EQ(fuzzy.translation, "neu");
    EXPECT_EQ(fuzzy.state, State::Fuzzy);
    EXPECT_EQ(fuzzy.comment, "a note");
    EXPECT_EQ(fuzzy.line, 7);

    EXPECT_EQ(Only("msgctxt \"K\"\nmsgid \"s\"\nmsgstr \"\"\n").state, State::Untranslated);
    const catalog::Message empty =
        Only("#. empty on purpose: the value is empty\nmsgctxt \"K\"\nmsgid \"s\"\nmsgstr \"\"\n");
    EXPECT_EQ(empty.state, State::Translated);
    EXPECT_EQ(empty.translation, "");
    // The mark came with the export; a translator who then translated the
    // entry meant the translation.
    const catalog::Message translatedSince =
        Only("#. empty on purpose: the value is empty\nmsgctxt \"K\"\nmsgid \"s\"\nmsgstr \"t\"\n");
    EXPECT_EQ(translatedSince.state, State::Translated);
    EXPECT_EQ(translatedSince.translation, "t");

    // Obsolete: the translator's-comment mark, an untranslated one keeps its
    // source, a translated one its msgstr.
    struct Obsolete {
        std::string entry;
        std::string translation;
    };
    for (const Obsolete& o : {
             Obsolete{"# empty on purpose: the value is empty\n#~ msgctxt \"K\"\n#~ msgid "
                      "\"s\"\n#~ msgstr \"s\"\n",
                      ""},
             Obsolete{"#~ msgctxt \"K\"\n#~ msgid \"s\"\n#~ msgstr \"\"\n", "s"},
             Obsolete{"#~ msgctxt \"K\"\n#~ msgid \"s\"\n#~ msgstr \"\"\n#~ \"t\"\n", "t"},
         }) {
        const catalog::Message m = Only(o.entry);
        EXPECT_EQ(m.state, State::Obsolete) << o.entry;
        EXPECT_EQ(m.translation, o.translation) << o.entry;
    }
}

TEST(PoReader, Faults_AreRefusedAtTheirLine) {
    struct Case {
        std::string entry;
        long line; // counting the header's three
    };
    const Case cases[] = {
        {"msgctxt \"K\"\nmsgid \"a\nmsgstr \"b\"\n", 5},                 // no closing quote
        {"msgctxt \"K\"\nmsgid \"a\"\n# c\nmsgstr \"b\"\n", 6},          // a comment inside
        {"msgctxt \"K\"\n#~ msgid \"a\"\n#~ msgstr \"b\"\n", 5},         // partly obsolete
        {"msgctxt \"K\"\nmsgid \"a\"\nmsgstr \"b\"\n\"\\x\"\n", 7},      // \x without a digit
        {"msgctxt \"K\"\nmsgid \"a\"\nmsgstr \"\\400\"\n", 6},           // above \377
        {"msgctxt \"K\"\nmsgid \"a\"\nmsgstr \"b\"\nmsgfoo \"c\"\n", 7}, // unknown keyword
        {"msgctxt \"K\"\nmsgid \"a\"\nmsgstr \"b\"\n\"c\" x\n", 7},      // a stray word
        {"# c\n\"a\"\nmsgctxt \"K\"\nmsgid \"a\"\nmsgstr \"b\"\n", 5},   // a string of nothing
    };
    for (const Case& c : cases) {
        po::File file;
        po::Problem problem;
        EXPECT_FALSE(po::Read(Header + c.entry, file, problem, [](catalog::Message&) {}))
            << c.entry;
        EXPECT_EQ(problem.line, c.line) << c.entry << problem.text;
    }
}

TEST(PoReader, DoubleByteCodePage_TakesATrailByteBackslashAsPartOfItsLetter) {
    // In CP932 0x95 0x5C is one letter: its second byte is no escape, in
    // the key right after the header too.
    const std::string file = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=CP932\\n\"\n\n"
                             "msgctxt \"K\x95\x5C\"\nmsgid \"a\"\nmsgstr \"\x95\x5Cn\"\n";
    po::File read;
    po::Problem problem;
    std::vector<catalog::Message> messages;
    ASSERT_TRUE(po::Read(file, read, problem, [&](catalog::Message& m) { messages.push_back(m); }))
        << problem.text;
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].key, "K\x95\x5C");
    EXPECT_EQ(messages[0].translation, "\x95\x5Cn");
    EXPECT_EQ(read.textCharset.GettextName(), "CP932");
    EXPECT_FALSE(read.converted);
}

// A charset iconv converts is read on its bytes before they are checked: a
// lead byte that ends its line has no trail byte, and the string no end.
TEST(PoReader, ConvertedCharset_ALeadByteEndingTheLine_IsRefusedAtItsLine) {
    for (const char* charset : {"SHIFT_JIS", "GB18030", "BIG5"}) {
        const std::string file = std::string("msgid \"\"\nmsgstr \"Content-Type: text/plain; "
                                             "charset=") +
                                 charset + "\\n\"\n\nmsgctxt \"A\x81\nmsgid \"a\"\nmsgstr \"b\"\n";
        po::File read;
        po::Problem problem;
        EXPECT_FALSE(po::Read(file, read, problem, [](catalog::Message&) {})) << charset;
        EXPECT_EQ(problem.line, 4) << charset;
    }
}

} // namespace
