// The writer and the reader of the library, back to back: every message
// comes back with the table's bytes, in each version and encoding.

#include "tests/support/TempDir.h"
#include "tests/xliff/XliffFiles.h"
#include "xliff/Writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing_support::TempDir;
using testing_support::WriteBytes;
using xliff::Message;
using xliff::State;

namespace {

// The texts are bytes in the table's own encoding, so in a row for code page 1251 or 932 they are
// not UTF-8.
struct Case {
    xliff::Version version;
    int codePage; // 0: UTF-8
    std::vector<std::string> texts;
};

class BackToBack : public ::testing::TestWithParam<Case> {};

// The number 0 stands for UTF-8 here; any other must be a code page the library knows, as the
// result is dereferenced at once.
text::TableEncoding EncodingOf(int codePage) {
    return codePage == 0 ? text::TableEncoding::Utf8() : *text::TableEncoding::CodePage(codePage);
}

// Writes one message of each state per text, as key, source and
// translation, then reads them back and turns them into the table's bytes.
TEST_P(BackToBack, EveryMessageComesBackWithItsBytesAndState) {
    const Case& c = GetParam();
    const text::TableCodec text(EncodingOf(c.codePage));
    const xliff::Writer writer(c.version, text);
    std::vector<Message> written;
    for (std::size_t i = 0; i < c.texts.size(); ++i)
        for (const State state :
             {State::Translated, State::Untranslated, State::Fuzzy, State::Obsolete}) {
            // The running number makes every key unique, even though four messages share each
            // text. Message n belongs to text n / 4.
            Message m;
            m.key = "k" + std::to_string(written.size()) + c.texts[i];
            m.source = "s" + c.texts[i];
            m.state = state;
            // Texts with an even index get an empty translation, so a Translated or Obsolete
            // message without text must keep its state and not come back as Untranslated.
            if (state != State::Untranslated)
                m.translation = i % 2 == 0 ? "" : c.texts[i] + "t";
            if (state == State::Fuzzy) {
                m.translation += "f"; // a fuzzy translation is never empty
                m.hasPrevious = true;
                m.previousSource = c.texts[i];
            }
            // Refuse is asked before anything is written: all these texts must be ones the writer
            // can carry in this version and encoding.
            ASSERT_FALSE(writer.Refuse(m)) << m.key;
            written.push_back(m);
        }
    std::string out;
    // Begin, the Appends and End add to the same string in this order; only after End is it a
    // complete file.
    writer.Begin(out, {"t.txt", "en", "fr"});
    // A key that cannot serve as an id gets "id" and its index. Keys all begin with k, so such an
    // id never equals a key used as one.
    for (std::size_t i = 0; i < written.size(); ++i)
        writer.Append(out, written[i],
                      writer.KeyIsId(written[i].key) ? written[i].key : "id" + std::to_string(i));
    writer.End(out);
    TempDir dir;
    WriteBytes(dir.Path() / "t.xlf", out);
    const xliff_test::ReadResult r = xliff_test::ReadFile(dir.Path() / "t.xlf");
    ASSERT_TRUE(r.ok) << r.line << ": " << r.error;
    // The loop below indexes both vectors, so a difference in number has to stop the test here.
    ASSERT_EQ(r.messages.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        const Message& w = written[i];
        const Message& m = r.messages[i];
        std::string key, source, translation;
        char32_t lacking = 0;
        // The reader hands out UTF-8. The codec turns it back into the table's encoding, and fails
        // if a character does not exist there.
        ASSERT_TRUE(text.FromUtf8(m.key, key, lacking));
        ASSERT_TRUE(text.FromUtf8(m.source, source, lacking));
        ASSERT_TRUE(text.FromUtf8(m.translation, translation, lacking));
        EXPECT_EQ(key, w.key);
        EXPECT_EQ(source, w.source) << w.key;
        EXPECT_EQ(translation, w.translation) << w.key;
        EXPECT_EQ(m.state, w.state) << w.key;
    }
}

// Text that XML or an escaping step could change: markup, the end of a CDATA section, quotes,
// white space, a backslash before n, which is not a line feed, and a character reference that must
// stay six characters of text.
const std::vector<std::string> Awkward = {"plain", "<b>&amp;</b>", "]]>",  "\"'",   "a\nb",
                                          "a\tb",  "a  b ",        "a\\n", "x&#13;"};

// The nine awkward texts come first, so a row's own texts start at index 9, and the first of them,
// being odd, gets a translation.
std::vector<std::string> With(std::vector<std::string> more) {
    more.insert(more.begin(), Awkward.begin(), Awkward.end());
    return more;
}

// Control characters that XML 1.0 cannot hold, such as 01, appear only in the 2.0 rows, as that
// version has an element for them. In the 932 rows the second byte 5C is a backslash in ASCII, so
// a step that worked on single bytes would damage the character.
INSTANTIATE_TEST_SUITE_P(
    VersionsAndEncodings, BackToBack,
    ::testing::Values(
        Case{xliff::Version::V1_2, 0, With({"caf\xC3\xA9", "\xF0\x9F\x98\x80"})},
        Case{xliff::Version::V2_0, 0,
             With({"caf\xC3\xA9", "\x01\x1F\x0B", "\xEF\xBF\xBE\xEF\xBF\xBF", "\x7F"})},
        Case{xliff::Version::V1_2, 1251, With({"\xCF\xF0\xE8", "\xA0\xB8"})},
        Case{xliff::Version::V2_0, 1251, With({"\xCF\xF0\xE8", "a\x01"})},
        Case{xliff::Version::V1_2, 932, With({"\x83\x5C\x95\x5C", "\xB1\x82\xA0", "\x83\x7C"})},
        Case{xliff::Version::V2_0, 932, With({"\x83\x5C", "\x08\x95\x5C"})}),
    [](const auto& info) {
        return std::string(info.param.version == xliff::Version::V1_2 ? "V12_" : "V20_") +
               std::to_string(info.param.codePage);
    });

// An underscore becomes a hyphen, and a name that does not have the form of a language tag gives
// an empty string: "table" is too long for a language code, and "fr_" ends in an empty part.
TEST(LanguageTag, TakesLanguageCodesOnly) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"fr", "fr"},   {"pt_BR", "pt-BR"}, {"zh-Hant-TW", "zh-Hant-TW"},
        {"und", "und"}, {"skilldesc", ""},  {"table", ""},
        {"en2", ""},    {"", ""},           {"fr_", ""},
        {"f r", ""},    {"x_12345678", ""},
    };
    for (const auto& [name, tag] : cases)
        EXPECT_EQ(xliff::LanguageTag(name), tag) << name;
}

TEST(TableText, RefusesCodePage932sSecondCopiesOfACharacter) {
    const text::TableCodec text(EncodingOf(932));
    // IBM's copy of U+2252 is written back as 81 E0 by every tool.
    EXPECT_EQ(text.Next("\x87\x90").fault, text::TableCodec::Fault::Rewritten);
    EXPECT_EQ(text.Next("\x81\xE0").fault, text::TableCodec::Fault::None);
    // 81 is a lead byte, and here nothing follows it.
    EXPECT_EQ(text.Next("\x81").fault, text::TableCodec::Fault::Invalid);
    EXPECT_EQ(text.Next("\xA0").fault, text::TableCodec::Fault::Invalid);
}

// Expat hands a name over only for the call it is given in; a long one makes
// it grow the buffer the earlier names stood in. The units after one must
// still be read as units of the file's version.
TEST(Reader, UnitsAfterALongElementName_AreRead) {
    // The long name comes before both units, so a namespace or name remembered by its address from
    // an earlier call would be stale when they are read.
    const std::string longName(4000, 'n');
    struct Case {
        std::string what, file;
    };
    const std::vector<Case> cases = {
        {"2.0, a long name of another namespace",
         "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:2.0\" version=\"2.0\" srcLang=\"en\">"
         "<file id=\"f\"><x:" +
             longName +
             " xmlns:x=\"urn:x\"/><unit id=\"A\"><segment><source>a</source></segment>"
             "</unit><unit id=\"B\"><segment><source>b</source></segment></unit>"
             "</file></xliff>"},
        {"1.2, a long name of its own namespace, skipped",
         "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:1.2\" version=\"1.2\">"
         "<file original=\"f\" source-language=\"en\" datatype=\"plaintext\"><body><" +
             longName +
             "/><trans-unit id=\"A\"><source>a</source></trans-unit>"
             "<trans-unit id=\"B\"><source>b</source></trans-unit></body></file>"
             "</xliff>"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteBytes(dir.Path() / "t.xlf", c.file);
        const xliff_test::ReadResult r = xliff_test::ReadFile(dir.Path() / "t.xlf");
        ASSERT_TRUE(r.ok) << c.what << ": " << r.line << ": " << r.error;
        ASSERT_EQ(r.messages.size(), 2u) << c.what;
        // Key and source are joined to check both at once: the unit's id A is the key, and its
        // source is a.
        EXPECT_EQ(r.messages[0].key + r.messages[0].source, "Aa") << c.what;
        EXPECT_EQ(r.messages[1].key + r.messages[1].source, "Bb") << c.what;
    }
}

} // namespace
