#include "table/RecordFormat.h"
#include "save/Save.h"
#include "table/ResourceReader.h"
#include "table/ResourceWriter.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

using testing_support::TempDir;

namespace {

std::string B(const char* text, std::size_t size) {
    return std::string(text, size);
}

// Whether the rules lose nothing of a record written as it is. (An empty
// key reads back too; it is the table that stores no such record.)
bool ReadsBackUnchanged(std::string_view key, std::string_view value) {
    return !record_format::LossOf(key, true).Any() && !record_format::LossOf(value, false).Any();
}

// The rules say which records read back unchanged; the real writer and
// reader must agree on every key and value near an edge of the format.
TEST(RecordFormat, ReadsBackUnchanged_AgreesWithTheWriterAndTheReader) {
    const std::vector<std::string> keys{"k",   "kk", "k#",  "#k",        "k\x1A", "k\r",
                                        "\rk", " k", "\tk", "\nk",       "k ",    "k\n",
                                        "/k",  "k/", "",    B("\0k", 2), "k\r\n"};
    const std::vector<std::string> values{"",    "v",   "v#", "v\x1A", "v\r", " v",       "\tv",
                                          "\nv", "\rv", "v ", "v\n",   "/v",  B("\0", 1), "#"};
    TempDir dir;
    const auto file = dir / "t.txt";
    int unchanged = 0;
    for (const std::string& key : keys) {
        for (const std::string& value : values) {
            ASSERT_TRUE(save::Replace(file, [&](save::Sink& out) {
                            ResourceWriter(out).WriteRecord(key, value);
                        }).ok());
            ResourceReader reader;
            ASSERT_TRUE(reader.Open(file));
            std::vector<ResourceRecord> read;
            while (!reader.AtEnd())
                read.push_back(reader.ReadRecord());
            const bool same = read.size() == 2 && read[0].Key == key && read[0].Value == value &&
                              read[1].Key.empty() && read[1].Value.empty();
            EXPECT_EQ(ReadsBackUnchanged(key, value), same)
                << "key \"" << key << "\" value \"" << value << "\"";
            unchanged += same;
        }
    }
    EXPECT_GT(unchanged, 20); // the loop did meet both answers
}

// The scan for stop bytes works sixteen bytes at a time and ends with a load
// that overlaps what it has already seen: every length and every position
// of every stop, against a byte-by-byte scan.
TEST(RecordFormat, FindStop_FindsTheFirstStopAtEveryPositionAndLength) {
    for (const char stop :
         {record_format::FieldEnd, record_format::DroppedOnRead, record_format::InputEnd}) {
        for (std::size_t size = 0; size <= 70; ++size) {
            for (std::size_t at = 0; at <= size; ++at) { // at == size: no stop at all
                std::string text(size, 'x');
                if (at < size)
                    text[at] = stop;
                if (at + 3 < size)
                    text[at + 3] = record_format::FieldEnd; // a later stop never wins
                const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
                for (std::size_t from = 0; from <= std::min(at, std::size_t{17}); ++from) {
                    const unsigned char* found =
                        record_format::FindStop(begin + from, begin + size);
                    ASSERT_EQ(static_cast<std::size_t>(found - begin), at)
                        << "size " << size << " stop at " << at << " from " << from;
                }
                EXPECT_EQ(record_format::LossOf(text, false).Any(), at < size) << size << ' ' << at;
            }
        }
    }
}

TEST(RecordFormat, LossOf_NamesEachWayAFieldIsCut) {
    using record_format::LossOf;
    EXPECT_TRUE(LossOf("a#b", false).fieldEnd);
    EXPECT_TRUE(LossOf("a\x1A", false).inputEnd);
    EXPECT_TRUE(LossOf("a#", true).BreaksRecord());
    EXPECT_FALSE(LossOf("a\r", true).BreaksRecord());
    EXPECT_TRUE(LossOf("a\r", true).droppedByte);
    EXPECT_TRUE(LossOf("\nv", false).leadingBlank);
    EXPECT_FALSE(LossOf(B("\0v", 2), false).leadingBlank);
    EXPECT_TRUE(LossOf("/k", true).commentStart);
    EXPECT_FALSE(LossOf("/v", false).commentStart);
    EXPECT_FALSE(LossOf("v/ #", false).commentStart);
    EXPECT_FALSE(LossOf("", true).Any());
}

} // namespace
