// The PO writer in this process: every message it writes reads back as the
// same message, and what gettext refuses is found before it is written.

#include "po/Writer.h"
#include "po/Reader.h"

#include <gtest/gtest.h>

namespace {

using catalog::Message;
using catalog::State;

TEST(PoWriter, EveryStateAndAwkwardText_ReadsBackAsTheSameMessage) {
    // The fifth text begins with a backslash and the letter n, not a line break, so a writer that
    // leaves the backslash unescaped would have it read back as a newline.
    const std::string texts[] = {"",
                                 "plain",
                                 "two\nlines",
                                 "trail\n",
                                 "\\n \"q\" \t\x01\x7F",
                                 "\n",
                                 "\xC3\xA9t\xC3\xA9",
                                 "a\n\nb"};
    std::vector<Message> written;
    long n = 0;
    // Four states, eight sources and eight translations make 256 combinations. The skips below
    // drop 8 fuzzy ones and 1 translated one, so 247 messages are written.
    for (const State state :
         {State::Translated, State::Untranslated, State::Fuzzy, State::Obsolete})
        for (const std::string& source : texts)
            for (const std::string& translation : texts) {
                Message m;
                // Counted before the skips, so keys stay unique but have gaps: K0, translated with
                // both texts empty, is dropped, and K1 is the first one written.
                m.key = "K" + std::to_string(n++);
                m.source = source;
                m.state = state;
                m.translation = state == State::Untranslated ? "" : translation;
                // What the formats cannot tell apart: an empty fuzzy
                // translation, and a live untranslated text that is empty.
                if (state == State::Fuzzy && translation.empty())
                    continue;
                if (state == State::Translated && translation.empty() && source.empty())
                    continue;
                m.hasPrevious = state == State::Fuzzy;
                // The prefix keeps the previous text from being empty when the source is.
                m.previousSource = m.hasPrevious ? "before " + source : "";
                // n has already moved on, so the comment goes to K4, K9, K14 and so on.
                m.comment = n % 5 == 0 ? std::string(catalog::NotInTable) : "";
                written.push_back(m);
            }
    std::string out;
    po::AppendHeader(out, {"c", "p", "2024-01-01 00:00+0000", "fr"}, po::Charset::Utf8());
    for (const Message& m : written)
        po::AppendMessage(out, m, po::Charset::Utf8());
    po::File file;
    po::Problem problem;
    std::vector<Message> read;
    ASSERT_TRUE(po::Read(out, file, problem, [&](Message& m) { read.push_back(m); }))
        << problem.line << ": " << problem.text;
    // Fatal on a mismatch, because the loop below indexes both lists by the same position.
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        const Message& w = written[i];
        const Message& r = read[i];
        EXPECT_EQ(r.key, w.key);
        EXPECT_EQ(r.source, w.source) << w.key;
        EXPECT_EQ(r.translation, w.translation) << w.key;
        EXPECT_EQ(r.state, w.state) << w.key;
        EXPECT_EQ(r.previousSource, w.previousSource) << w.key;
        EXPECT_EQ(r.comment, w.comment) << w.key;
    }
}

TEST(PoWriter, Unwritable_NamesWhatGettextRefuses) {
    struct Case {
        // Not a char pointer like the others, so that a case can hold a NUL byte in its middle.
        std::string text;
        const char* charset;
        const char* reason; // the start of it; "" for none
    };
    // The literal after 0x04 is split because b is a hex digit and would otherwise be taken into
    // the escape.
    const Case cases[] = {
        {"ok \xC3\xA9", "UTF-8", ""},
        {std::string("a\0b", 3), "UTF-8", "a NUL byte"},
        {"a\x04"
         "b",
         "UTF-8", "the byte 0x04"},
        {"\xFF", "UTF-8", "bytes that are not UTF-8"},
        {"\x98", "CP1251", "bytes that are not CP1251"},
        {"\xF9\xEC\xE5\xED", "CP1255", "Hebrew letters"},
        {"\xC0\xA4", "CP1255", ""}, // points and signs without a letter are read
    };
    for (const Case& c : cases) {
        // The result of Named is dereferenced unchecked, so a new case needs a charset name that
        // it knows.
        const std::optional<std::string> why =
            po::Unwritable(c.text, *po::Charset::Named(c.charset));
        // The streamed *why is evaluated only when the expectation fails, which is just when there
        // is a value to print.
        if (*c.reason == '\0')
            EXPECT_FALSE(why) << c.charset << " " << *why;
        else
            EXPECT_TRUE(why && why->starts_with(c.reason)) << c.charset << " " << why.value_or("");
    }
}

} // namespace
