// Files made to hurt a reader: entities that expand without end or read this
// machine's files, DTDs, elements nested without end, 200 MB of text or of
// one unfinished tag. Each is refused, or read to its end, with the memory
// of the process that read it bounded well below the file's size.

#include "tests/support/TempDir.h"
#include "tests/xliff/XliffFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>

using ::testing::HasSubstr;
using ::testing::Not;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

namespace fs = std::filesystem;

const std::string Head20 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:2.0\" "
                           "version=\"2.0\" srcLang=\"en\">\n<file id=\"f\">\n";
const std::string Tail20 = "</file></xliff>\n";

std::string Unit(const std::string& id, const std::string& source) {
    return "<unit id=\"" + id + "\"><segment><source>" + source + "</source></segment></unit>\n";
}

// What reading a file in a child process gave, and how much reading raised
// the child's peak of resident memory (ru_maxrss).
struct Outcome {
    bool ok = false;
    std::string error;
    std::size_t units = 0;
    long grewMiB = 0;
};

Outcome ReadInChild(const fs::path& file) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        // The child starts with what its parent held (much, in the sanitizer
        // build, where freed memory waits in quarantine): what counts is how
        // far reading raised its peak.
        struct rusage before {
        }, after{};
        ::getrusage(RUSAGE_SELF, &before);
        const xliff_test::ReadResult r = xliff_test::ReadFile(file, false);
        ::getrusage(RUSAGE_SELF, &after);
        const std::string report = std::string(r.ok ? "1" : "0") + std::to_string(r.units) + " " +
                                   std::to_string(after.ru_maxrss - before.ru_maxrss) + "\n" +
                                   std::to_string(r.line) + ": " + r.error;
        [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    Outcome o;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reading child died";
    if (report.empty())
        return o;
    o.ok = report[0] == '1';
    const std::size_t newline = report.find('\n');
    const std::size_t space = report.find(' ');
    o.units = std::stoul(report.substr(1, space - 1));
    o.grewMiB = std::stol(report.substr(space + 1, newline - space - 1)) / 1024;
    o.error = report.substr(newline + 1);
    return o;
}

using Piece = std::function<std::string(std::size_t)>;

// Writes `head`, then piece(0), piece(1) ... until the file holds `bytes`,
// then `tail`; the number of pieces.
std::size_t WriteLarge(const fs::path& file, const std::string& head, const Piece& piece,
                       std::size_t bytes, const std::string& tail) {
    std::ofstream out(file, std::ios::binary);
    out << head;
    std::size_t n = 0;
    for (std::size_t written = head.size(); written < bytes; ++n) {
        const std::string p = piece(n);
        out << p;
        written += p.size();
    }
    out << tail;
    return n;
}

constexpr std::size_t FileBytes = 200u << 20;
// Far below the file's size: what is read is never held whole.
constexpr long MemoryBoundMiB = 128;

struct Small {
    std::string what, file, error;
};

class Hostile : public ::testing::TestWithParam<Small> {};

TEST_P(Hostile, IsRefused_WithoutExpandingOrFetchingAnything) {
    TempDir dir;
    WriteBytes(dir.Path() / "x.xlf", GetParam().file);
    const xliff_test::ReadResult r = xliff_test::ReadFile(dir.Path() / "x.xlf");
    EXPECT_FALSE(r.ok);
    EXPECT_THAT(std::to_string(r.line) + ": " + r.error, HasSubstr(GetParam().error));
    EXPECT_TRUE(r.messages.empty());
    // Nothing of /etc/passwd reached a message or the error.
    EXPECT_THAT(r.error, Not(HasSubstr("root:")));
}

std::string Laughs() {
    std::string dtd = "<!DOCTYPE xliff [\n<!ENTITY lol0 \"lol\">\n";
    for (int i = 1; i < 10; ++i) {
        dtd += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k)
            dtd += "&lol" + std::to_string(i - 1) + ";";
        dtd += "\">\n";
    }
    return "<?xml version=\"1.0\"?>\n" + dtd + "]>\n" +
           "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:2.0\" version=\"2.0\" "
           "srcLang=\"en\"><file id=\"f\">" +
           Unit("a", "&lol9;") + Tail20;
}

std::string Nested(int depth, const std::string& open, const std::string& close) {
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += open;
    for (int i = 0; i < depth; ++i)
        s += close;
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Files, Hostile,
    ::testing::Values(Small{"billion laughs", Laughs(), "2: a DTD (<!DOCTYPE>)"},
                      Small{"an external entity naming /etc/passwd",
                            "<?xml version=\"1.0\"?>\n<!DOCTYPE xliff [<!ENTITY x SYSTEM "
                            "\"file:///etc/passwd\">]>\n" +
                                Head20.substr(Head20.find('\n') + 1) + Unit("a", "&x;") + Tail20,
                            "2: a DTD"},
                      Small{"an external DTD",
                            "<!DOCTYPE xliff SYSTEM \"http://127.0.0.1:9/x.dtd\">\n" +
                                Head20.substr(Head20.find('\n') + 1) + Tail20,
                            "1: a DTD"},
                      Small{"a parameter entity",
                            "<!DOCTYPE xliff [<!ENTITY % p SYSTEM \"/etc/passwd\"> %p;]>" +
                                Head20.substr(Head20.find('\n') + 1) + Tail20,
                            "1: a DTD"},
                      Small{"an entity never declared", Head20 + Unit("a", "&passwd;") + Tail20,
                            "4: undefined entity"},
                      Small{"100000 nested inline elements",
                            Head20 + Unit("a", Nested(100000, "<pc id=\"p\">", "</pc>")) + Tail20,
                            "4: elements nested more than 256 deep"},
                      Small{"100000 nested unknown elements",
                            Head20 + Nested(100000, "<x:y xmlns:x=\"urn:x\">", "</x:y>") + Tail20,
                            "4: elements nested more than 256 deep"}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

struct Large {
    std::string what, head;
    Piece piece;
    std::string tail, error; // error empty: read to its end, a unit a piece
};

class LargeFile : public ::testing::TestWithParam<Large> {};

TEST_P(LargeFile, OfTwoHundredMiB_IsReadOrRefused_InBoundedMemory) {
    TempDir dir;
    const Large& c = GetParam();
    const std::size_t pieces =
        WriteLarge(dir.Path() / "big.xlf", c.head, c.piece, FileBytes, c.tail);
    ASSERT_GE(fs::file_size(dir.Path() / "big.xlf"), FileBytes);
    const Outcome o = ReadInChild(dir.Path() / "big.xlf");
    fs::remove(dir.Path() / "big.xlf");
    if (c.error.empty()) {
        EXPECT_TRUE(o.ok) << o.error;
        EXPECT_EQ(o.units, pieces);
    } else {
        EXPECT_FALSE(o.ok);
        EXPECT_THAT(o.error, HasSubstr(c.error));
    }
    RecordProperty("grewMiB", static_cast<int>(o.grewMiB));
    EXPECT_LT(o.grewMiB, MemoryBoundMiB);
}

// 64 KiB of text, again and again.
std::string Text(std::size_t) {
    return std::string(65536, 'x');
}
// 20,000 units of 10 KiB: the file is read whole, unit by unit.
std::string UnitOfTenKiB(std::size_t n) {
    return Unit("u" + std::to_string(n), std::string(10240, 'w'));
}

INSTANTIATE_TEST_SUITE_P(
    Files, LargeFile,
    ::testing::Values(Large{"one text", Head20 + "<unit id=\"a\"><segment><source>", Text,
                            "</source></segment></unit>" + Tail20, "a text longer than 32 MiB"},
                      Large{"one comment without its end", Head20 + "<!--", Text, "",
                            "markup longer than 16 MiB without an end"},
                      Large{"one attribute", Head20 + "<unit id=\"", Text, "\"/>" + Tail20,
                            "markup longer than 16 MiB without an end"},
                      Large{"many units", Head20, UnitOfTenKiB, Tail20, ""}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

} // namespace
