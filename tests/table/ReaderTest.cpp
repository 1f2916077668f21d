#include "table/ResourceReader.h"
#include "tests/support/RecordFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/Utf8Cases.h"
#include "text/TableEncoding.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using testing_support::ReadRecords;
using testing_support::Records;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

Records ReadBytes(const std::string& bytes) {
    TempDir dir;
    WriteBytes(dir / "in.txt", bytes);
    return ReadRecords(dir / "in.txt");
}

std::string B(const char* text, std::size_t size) {
    return std::string(text, size);
}

struct ReadCase {
    const char* name;
    std::string input;
    Records expected;
};

class ReadCases : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadCases, GivesTheRecords) {
    EXPECT_EQ(ReadBytes(GetParam().input), GetParam().expected);
}

const Records Empty{{"", ""}};

INSTANTIATE_TEST_SUITE_P(
    Reader, ReadCases,
    ::testing::Values(
        ReadCase{"EmptyFile", "", Empty},
        ReadCase{"OnlyBlankAndCommentLines", "\r\n  \t\r\n/ note\r\n// more\n\n", Empty},
        ReadCase{"OneRecordWithLineEnd", "A#1#\r\n", {{"A", "1"}, {"", ""}}},
        ReadCase{"OneRecordWithoutLineEnd", "A#1#", {{"A", "1"}, {"", ""}}},
        ReadCase{"UnterminatedValue", "A#1", {{"A", "1"}}},
        ReadCase{"KeyWithEmptyUnterminatedValue", "A#", {{"A", ""}}},
        ReadCase{"UnterminatedKey", "A", {{"A", ""}}},
        ReadCase{"LfAndCrLfReadAlike", "A#1#\nB#x\ny#\n", {{"A", "1"}, {"B", "x\ny"}, {"", ""}}},
        ReadCase{"CrLfLineEnds", "A#1#\r\nB#x\r\ny#\r\n", {{"A", "1"}, {"B", "x\ny"}, {"", ""}}},
        ReadCase{"LoneCrVanishes", "A\rB#1\r2#", {{"AB", "12"}, {"", ""}}},
        ReadCase{"CrBetweenHashes_EmptyValue", "K#\r#", {{"K", ""}, {"", ""}}},
        ReadCase{"CtrlZEndsInput",
                 "A#1#\x1A"
                 "B#2#",
                 {{"A", "1"}, {"", ""}}},
        ReadCase{"CtrlZInsideValue",
                 "A#12\x1A"
                 "3#",
                 {{"A", "12"}}},
        ReadCase{"CtrlZInsideComment", "/ c\x1A\nA#1#", Empty},
        ReadCase{"CommentAfterRecord_IsDropped",
                 "A#1# / note\r\nB#2#",
                 {{"A", "1"}, {"B", "2"}, {"", ""}}},
        ReadCase{"CommentAtEndWithoutLineEnd", "A#1#/ note", {{"A", "1"}, {"", ""}}},
        ReadCase{"SlashInsideKeyIsOrdinary", "A/b\n/c#v#", {{"A/b\n/c", "v"}, {"", ""}}},
        ReadCase{"CommentLineInsideValueBelongsToIt",
                 "K#\n/ not a comment\n#",
                 {{"K", "/ not a comment\n"}, {"", ""}}},
        ReadCase{"LeadingBlanksSkipped_TrailingKept",
                 " \t\nK \t#  \n v \n#",
                 {{"K \t", "v \n"}, {"", ""}}},
        ReadCase{"TwoRecordsOnOneLine", "A#1# B#2#", {{"A", "1"}, {"B", "2"}, {"", ""}}},
        ReadCase{"EmptyKeyRecord",
                 "A#1##orphan#B#2#",
                 {{"A", "1"}, {"", "orphan"}, {"B", "2"}, {"", ""}}},
        ReadCase{
            "ByteOrderMarkStartsTheKey", "\xEF\xBB\xBFK#v#", {{"\xEF\xBB\xBFK", "v"}, {"", ""}}},
        ReadCase{"HighBytesAndNulPassUnchanged",
                 B("K\0\xff#\x80\0v\xfe#", 9),
                 {{B("K\0\xff", 3), B("\x80\0v\xfe", 4)}, {"", ""}}},
        ReadCase{"NulIsNotALeadingBlank", B("\0K#\0#", 5), {{B("\0K", 2), B("\0", 1)}, {"", ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Reader, WorkedExample_GivesSixRecords) {
    const Records expected{{"GREETING", "Hello, world!"},
                           {"FAREWELL", "Good bye,\n  see you soon"},
                           {"", "orphan value"},
                           {"EMPTY", ""},
                           {"PATH", "a/b "},
                           {"", ""}};
    EXPECT_EQ(ReadBytes(testing_support::WorkedExample), expected);
}

TEST(Reader, LongFieldsAcrossBufferBoundaries_ComeBackWhole) {
    // Fields far longer than any read buffer, with CRs scattered so that some
    // fall on buffer edges.
    std::string key(200'000, 'k');
    std::string value;
    for (int i = 0; i < 300'000; ++i)
        value += static_cast<char>('a' + i % 26);
    std::string withCr = value;
    for (std::size_t i = 1000; i < withCr.size(); i += 65'536)
        withCr.insert(i, "\r");
    EXPECT_EQ(ReadBytes(key + "#" + withCr + "#"), (Records{{key, value}, {"", ""}}));
}

// Where each record's bytes stand, as a tool that keeps or replaces them
// exactly needs it: key, value, end, and whether a "#" closed the value.
struct Span {
    std::size_t key, value, end;
    bool closed;
    bool operator==(const Span&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Span& s) {
    return out << "{" << s.key << ", " << s.value << ", " << s.end << (s.closed ? ", #}" : "}");
}

std::vector<Span> SpansOf(const std::string& bytes) {
    TempDir dir;
    WriteBytes(dir / "in.txt", bytes);
    ResourceReader reader;
    EXPECT_TRUE(reader.Open(dir / "in.txt"));
    std::vector<Span> spans;
    while (!reader.AtEnd()) {
        const ResourceRecord r = reader.ReadRecord();
        spans.push_back({r.KeyOffset, r.ValueOffset, r.EndOffset, r.Closed});
    }
    return spans;
}

TEST(Reader, Records_KnowTheOffsetsOfTheirBytes) {
    const struct {
        const char* name;
        std::string input;
        std::vector<Span> expected;
    } cases[] = {
        {"CommentBlankAndCrLf", "/ c\r\n\r\n A#1#\r\n", {{8, 10, 12, true}, {14, 14, 14, false}}},
        {"BlanksBeforeValue_AreNotTheValue", "K# \r\n v#", {{0, 6, 8, true}, {8, 8, 8, false}}},
        {"EmptyValue_StartsAtItsHash",
         "K##X#2#",
         {{0, 2, 3, true}, {3, 5, 7, true}, {7, 7, 7, false}}},
        {"CrInsideValue_IsCounted", "K#a\rb#", {{0, 2, 6, true}, {6, 6, 6, false}}},
        {"UnterminatedValue_EndsAtTheEnd", "K#abc", {{0, 2, 5, false}}},
        {"CtrlZ_EndsTheLastRecord", "K#ab\x1A#rest#", {{0, 2, 4, false}}},
        {"CtrlZ_AfterARecord", "K#ab#\r\n\x1AJ#1#", {{0, 2, 5, true}, {7, 7, 7, false}}},
        {"OrphanValue_EmptyKeyAtItsHash", "#v#", {{0, 1, 3, true}, {3, 3, 3, false}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpansOf(c.input), c.expected) << c.name;
}

TEST(Reader, Offsets_StayRightAcrossBufferBoundaries) {
    // Records of every length around the read buffer's size, with CRs that
    // fall on its edges: each span must frame exactly its key and value.
    std::string bytes;
    std::vector<Span> expected;
    for (std::size_t length : {1u, 65'535u, 65'536u, 65'537u, 3u, 131'070u}) {
        const std::size_t key = bytes.size();
        bytes += "k" + std::to_string(length) + "#\r\n";
        const std::size_t value = bytes.size();
        bytes += std::string(length, 'v') + "#\r\n";
        expected.push_back({key, value, value + length + 1, true});
    }
    expected.push_back({bytes.size(), bytes.size(), bytes.size(), false});
    EXPECT_EQ(SpansOf(bytes), expected);
}

// The raw blocks are every byte of the file in order, CRs and comments
// included, each shown before a record from it is returned.
TEST(Reader, RawBlocks_AreTheFileInOrderAheadOfTheRecords) {
    std::string bytes = "/ comment\r\n";
    for (int i = 0; i < 20'000; ++i)
        bytes += "K" + std::to_string(i) + "#value " + std::to_string(i) + "\r\n#\r\n";
    TempDir dir;
    WriteBytes(dir / "in.txt", bytes);
    ResourceReader reader;
    ASSERT_TRUE(reader.Open(dir / "in.txt"));
    std::string seen;
    reader.SetRawBlocks([&](std::string_view block) { seen.append(block); });
    std::size_t records = 0;
    while (!reader.AtEnd()) {
        const ResourceRecord r = reader.ReadRecord();
        if (r.Key.empty())
            continue;
        // The record's closing "#" has been seen.
        const std::string end = r.Key + "#value " + r.Key.substr(1) + "\r\n#";
        EXPECT_NE(seen.find(end), std::string::npos) << r.Key;
        ++records;
    }
    EXPECT_EQ(records, 20'000u);
    EXPECT_EQ(seen, bytes);
}

// Comment lines kept for the record they stand above: what follows the
// "/", CRs dropped, one a line; none where no record follows, and none at
// all unless asked for.
TEST(Reader, KeptComments_GoWithTheRecordBelowThem) {
    const std::string bytes = "/ first\r\n/second /x\r\n\r\nA#1#\r\nB#2#/ after a record\r\n"
                              "C#/ inside a value#\r\n/\r\n/ last\r\nD#4#\r\n/ nothing below\r\n";
    TempDir dir;
    WriteBytes(dir / "in.txt", bytes);
    for (const bool keep : {true, false}) {
        ResourceReader reader;
        ASSERT_TRUE(reader.Open(dir / "in.txt"));
        if (keep)
            reader.KeepComments();
        std::vector<std::pair<std::string, std::string>> seen;
        while (!reader.AtEnd()) {
            const ResourceRecord r = reader.ReadRecord();
            if (!r.Key.empty())
                seen.emplace_back(r.Key, r.Comment);
        }
        using Seen = std::vector<std::pair<std::string, std::string>>;
        const Seen kept = {
            {"A", " first\nsecond /x"}, {"B", ""}, {"C", " after a record"}, {"D", " last"}};
        const Seen none = {{"A", ""}, {"B", ""}, {"C", ""}, {"D", ""}};
        EXPECT_EQ(seen, keep ? kept : none);
    }
}

// Where each record stands, as the messages that name a line need it.
struct Place {
    std::string key;
    std::size_t keyLine;
    std::size_t loneCrLine = 0;
    bool loneCrInKey = false;
};

std::vector<Place> PlacesOf(const std::string& bytes, std::size_t* ctrlZLine = nullptr,
                            bool* bytesAfterCtrlZ = nullptr) {
    TempDir dir;
    WriteBytes(dir / "in.txt", bytes);
    ResourceReader reader;
    EXPECT_TRUE(reader.Open(dir / "in.txt"));
    std::vector<Place> places;
    while (!reader.AtEnd()) {
        const ResourceRecord r = reader.ReadRecord();
        places.push_back({r.Key, r.KeyLine, r.LoneCrLine, r.LoneCrInKey});
    }
    if (ctrlZLine != nullptr)
        *ctrlZLine = reader.CtrlZLine();
    if (bytesAfterCtrlZ != nullptr)
        *bytesAfterCtrlZ = reader.BytesAfterCtrlZ();
    return places;
}

bool operator==(const Place& a, const Place& b) {
    return a.key == b.key && a.keyLine == b.keyLine && a.loneCrLine == b.loneCrLine &&
           a.loneCrInKey == b.loneCrInKey;
}

std::ostream& operator<<(std::ostream& out, const Place& p) {
    return out << "{" << p.key << " line " << p.keyLine << ", lone CR " << p.loneCrLine
               << (p.loneCrInKey ? " in key" : "") << "}";
}

TEST(Reader, Records_KnowTheLineOfTheirKeyAndOfALoneCr) {
    // Comments, blank lines, a value over two lines, an orphan value; a CR
    // that ends no line is lost on reading (D's key), one before LF is a
    // line end (B's value); an empty key stands where it ended.
    const std::vector<Place> expected = {{"A", 3},          {"B", 4},     {"C", 5}, {"", 6},
                                         {"D", 7, 7, true}, {"E", 9, 10}, {"", 10}};
    EXPECT_EQ(PlacesOf("/ c # x\r\n\r\n  A#1#\r\nB#two\r\nlines#C#3#\r\n"
                       "#orphan#\n\tD\r#4\r\n#\nE#x\ny\rz\r#"),
              expected);
}

TEST(Reader, LoneCr_OnTheEdgeOfABuffer_IsToldFromACrLf) {
    // The reader takes the file 64 KiB at a time: whether LF follows a CR
    // that ends a buffer is known only from the next.
    constexpr std::size_t Buffer = 64 * 1024;
    const std::string head =
        "K#" + std::string(Buffer - 3, 'v'); // the CR is the buffer's last byte
    EXPECT_EQ(PlacesOf(head + "\r\nw#"), (std::vector<Place>{{"K", 1}, {"", 2}}));
    EXPECT_EQ(PlacesOf(head + "\rw#"), (std::vector<Place>{{"K", 1, 1}, {"", 1}}));
    EXPECT_EQ(PlacesOf(head + "\r"), (std::vector<Place>{{"K", 1, 1}}));
    // Lines go on counting across buffers.
    std::string many;
    for (int i = 0; i < 20'000; ++i)
        many += "K" + std::to_string(i) + "#v#\n";
    const std::vector<Place> places = PlacesOf(many + "\n\nLAST#x\ry#");
    ASSERT_EQ(places.size(), 20'002u);
    EXPECT_EQ(places[19'999], (Place{"K19999", 20'000}));
    EXPECT_EQ(places[20'000], (Place{"LAST", 20'003, 20'003}));
}

TEST(Reader, CtrlZ_IsLocatedAndSaysWhetherBytesFollowedIt) {
    struct Case {
        std::string bytes;
        std::size_t line;
        bool after;
    };
    for (const Case& c : {Case{"A#1#\n\nB#2#\x1A", 3, false}, Case{"A#1#\n\x1A\nB#2#", 2, true},
                          Case{"/ note \x1A\nA#1#", 1, true}, Case{"A#1#\n", 0, false},
                          Case{std::string(64 * 1024 - 1, ' ') + "\x1Ax", 1, true}}) {
        std::size_t line = 99;
        bool after = !c.after;
        PlacesOf(c.bytes, &line, &after);
        EXPECT_EQ(line, c.line) << c.bytes.substr(0, 20);
        EXPECT_EQ(after, c.after) << c.bytes.substr(0, 20);
    }
}

// AtEnd is false after Open, even for an empty file, and turns true only at
// the read that finds no byte.
TEST(Reader, AtEnd_TurnsTrueOnlyAtTheReadThatFindsNothing) {
    for (const std::string bytes : {"A#1#", ""}) {
        SCOPED_TRACE(bytes);
        TempDir dir;
        WriteBytes(dir / "in.txt", bytes);
        ResourceReader reader;
        ASSERT_TRUE(reader.Open(dir / "in.txt"));
        EXPECT_FALSE(reader.AtEnd());
        if (bytes.empty())
            continue;
        reader.ReadRecord();
        EXPECT_FALSE(reader.AtEnd()); // the last "#" was a byte found
        reader.ReadRecord();
        EXPECT_TRUE(reader.AtEnd());
    }
}

TEST(Reader, Open_FailsForWhatIsNotARegularFile) {
    TempDir dir;
    WriteBytes(dir / "file.txt", "A#1#");
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    ResourceReader reader;
    for (const std::filesystem::path& bad :
         {std::filesystem::path(), dir / "missing.txt", dir / "folder", dir / "pipe",
          dir / "file.txt" / "under-a-file"}) {
        EXPECT_FALSE(reader.Open(bad)) << bad;
        EXPECT_FALSE(reader.ErrorText().empty()) << bad;
    }
    EXPECT_TRUE(reader.Open(dir / "file.txt")); // a failed open leaves the reader usable
}

TEST(Reader, NonAsciiFileName_Opens) {
    TempDir dir;
    const auto name = dir / "Übersicht skill tâble.txt";
    WriteBytes(name, "K#v#");
    EXPECT_EQ(ReadRecords(name), (Records{{"K", "v"}, {"", ""}}));
}

TEST(Reader, ReadError_IsToldApartFromTheEnd) {
    // /proc/self/mem claims to be a regular file, but reading at offset 0
    // fails with an I/O error: a real read failure without special devices.
    ResourceReader reader;
    ASSERT_TRUE(reader.Open("/proc/self/mem"));
    reader.ReadRecord();
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_TRUE(reader.Failed());
    EXPECT_FALSE(reader.ErrorText().empty());
}

// Another program changes the file between two records. Files larger than
// the reader's buffer make sure some of it is still unread.
TEST(Reader, FileChangedWhileRead_IsAReadFailureAndKeepsWhatWasRead) {
    const std::string big = "A#1#\r\nB#" + std::string(300'000, 'b') + "#\r\nC#3#\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        std::function<void(const std::filesystem::path&)> change;
        bool failed;
    };
    // The file system's clock is coarse: a change within the tick of the
    // write would leave the change time where it was, and prove nothing.
    const auto afterATick = [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
    const auto appendTo = [](const std::filesystem::path& f) {
        const int fd = ::open(f.c_str(), O_WRONLY | O_APPEND);
        ASSERT_EQ(::write(fd, "D#4#", 4), 4);
        ::close(fd);
    };
    const std::vector<Case> cases{
        {"truncated", big, [](const auto& f) { std::filesystem::resize_file(f, 100'000); }, true},
        {"emptied", big, [](const auto& f) { std::filesystem::resize_file(f, 0); }, true},
        {"appended to", big, appendTo, true},
        {"appended to, all of it in the first buffer", "A#1#\r\nB#2#\r\n", appendTo, true},
        {"rewritten in place, same size", big,
         [](const auto& f) {
             const int fd = ::open(f.c_str(), O_WRONLY);
             ASSERT_EQ(::pwrite(fd, "X", 1, 200'000), 1);
             ::close(fd);
         },
         true},
        {"unchanged", big, [](const auto&) {}, false},
        // What leaves the bytes alone does not stop the read, though it moves
        // the change time.
        {"its mode changed", big,
         [&](const auto& f) {
             afterATick();
             ASSERT_EQ(::chmod(f.c_str(), 0640), 0);
         },
         false},
        {"linked under a second name", big,
         [&](const auto& f) {
             afterATick();
             std::filesystem::create_hard_link(f, f.parent_path() / "second name.txt");
         },
         false},
        {"appended to after a Ctrl-Z", "A#1#\x1A" + std::string(100'000, 'z'), appendTo, false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto file = dir / "in.txt";
        WriteBytes(file, c.bytes);
        // Times in the past, so that a change made within the same clock
        // tick as the writing above still moves them.
        const timespec past[2] = {{1'000'000, 0}, {1'000'000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), past, 0), 0);
        ResourceReader reader;
        ASSERT_TRUE(reader.Open(file));
        const ResourceRecord first = reader.ReadRecord();
        c.change(file);
        Records rest;
        while (!reader.AtEnd()) {
            ResourceRecord r = reader.ReadRecord();
            rest.emplace_back(r.Key, r.Value);
        }
        EXPECT_EQ(first.Key, "A") << c.name;
        EXPECT_EQ(reader.Failed(), c.failed) << c.name;
        EXPECT_EQ(reader.ErrorText(), c.failed ? "the file changed while it was being read" : "")
            << c.name;
    }
}

// ---- Whether the text read is UTF-8, and where it stops being it ----

class ReaderUtf8 : public ::testing::Test {
protected:
    text::Utf8Scan Scan(const std::string& bytes) {
        WriteBytes(dir_ / "t.txt", bytes);
        ResourceReader reader;
        EXPECT_TRUE(reader.Open(dir_ / "t.txt"));
        while (!reader.AtEnd())
            reader.ReadRecord();
        reader.Close();
        return reader.Utf8();
    }
    std::size_t ReadAll(const std::string& bytes) { return Scan(bytes).FaultLine(); }
    TempDir dir_;
};

TEST_F(ReaderUtf8, EachCase_AsAFile) {
    for (const auto& c : testing_support::Utf8Cases) {
        const text::Utf8Scan scan = Scan(c.bytes);
        EXPECT_EQ(scan.FaultLine(), c.line) << c.name;
        EXPECT_EQ(scan.Sequences(), c.sequences) << c.name;
        EXPECT_EQ(scan.InvalidBytes(), c.invalid) << c.name;
    }
}

TEST_F(ReaderUtf8, BytesAfterCtrlZ_AreNotPartOfTheText) {
    EXPECT_EQ(ReadAll("A#caf\xc3\xa9#\r\n\x1a\xff\xfe"), 0u);
    EXPECT_EQ(ReadAll("A#caf\xc3\x1a\xa9#"), 1u) << "a sequence cut by the Ctrl-Z";
    EXPECT_EQ(ReadAll("/ \xff comment\r\nA#1#"), 1u) << "comments are part of the file";
}

// Far beyond one read buffer, a sequence across the buffers' boundary, and
// the line counted through all of them.
TEST_F(ReaderUtf8, LargeFile_SequencesAcrossBuffersAndTheLineOfTheFault) {
    // The first read ends two bytes into a four-byte sequence.
    std::string bytes = "K#" + std::string(65532, 'x') + "\xf0\x9f\x98\x80#\r\n";
    int lines = 1;
    while (bytes.size() < 300 * 1024) {
        bytes += "K" + std::to_string(lines) + "#caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80#\r\n";
        ++lines;
    }
    EXPECT_EQ(ReadAll(bytes), 0u);
    EXPECT_EQ(ReadAll(bytes + "LAST#\xe9#"), static_cast<std::size_t>(lines + 1));
    // A stray byte on the first line: the counts go on through every buffer.
    const text::Utf8Scan scan = Scan("\xe9" + bytes);
    EXPECT_EQ(scan.FaultLine(), 1u);
    EXPECT_EQ(scan.InvalidBytes(), 1u);
    EXPECT_EQ(scan.Sequences(), static_cast<std::size_t>(1 + 3 * (lines - 1)));
    EXPECT_TRUE(text::TableEncoding::Of(scan).IsUtf8());
}

} // namespace
