// PO files as an adversary writes them, each a small file in hostile/: what
// gettext's msgfmt -c makes of it, asserted by running msgfmt on it, beside
// what po import does. Where msgfmt refuses, so does po import, naming the
// line, and the table it would write is left as it was; where msgfmt takes
// the file, po import reads it as gettext does, or refuses by name what a
// table cannot hold.

#include "tests/cli/RunResmerge.h"
#include "tests/cli/UnderStrace.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using testing_support::ReadBytes;

namespace {

namespace fs = std::filesystem;
using resmerge_test::Result;

struct Case {
    const char* file;
    int msgfmt;        // msgfmt -c's exit status
    int import;        // po import's
    const char* told;  // on standard error, when refused
    const char* table; // what it writes, when taken
};

// Keys that would not read back, the same key twice and plural forms are
// taken by gettext and refused here: a table cannot hold them.
const Case Cases[] = {
    {"charset-shift-jis.po", 0, 0, "", "K#\xE8\xA1\xA8n#\r\n"},
    {"charset-big5.po", 0, 0, "", "K#\xE8\xA8\xB1#\r\n"},
    {"charset-unknown.po", 0, 1, ":1: the header names the charset X-NOPE", ""},
    {"charset-placeholder.po", 0, 1, ":1: the header's charset is still the template's", ""},
    {"bytes-not-utf8.po", 1, 1, ":8: bytes that are not UTF-8", ""},
    {"key-slash.po", 0, 1, ":6: a key starting with \"/\"", ""},
    {"key-blank.po", 0, 1, ":6: a key starting with a blank", ""},
    {"key-slash-line-break.po", 0, 1, ":6: a key starting with \"/\"", ""},
    {"key-empty.po", 0, 1, ":6: an empty key", ""},
    {"key-hash.po", 0, 1, ":6: \"#\" in the key", ""},
    {"key-ctrl-z.po", 0, 1, ":6: a Ctrl-Z in the key", ""},
    {"no-msgstr.po", 1, 1, ":7: missing msgstr", ""},
    {"cut-after-msgid.po", 1, 1, ":7: missing msgstr", ""},
    {"second-msgctxt.po", 1, 1, ":7: a second msgctxt", ""},
    {"second-msgstr.po", 1, 1, ":9: a second msgstr", ""},
    {"msgstr-without-msgid.po", 1, 1, ":7: msgstr without msgid", ""},
    {"key-twice.po", 0, 1, ":10: the key K stands twice, first at key-twice.po:6:", ""},
    {"obsolete-before-live.po", 1, 1, ":10: the key K stands twice, first at", ""},
    {"bare-obsolete-mark.po", 0, 0, "", "K#d#\r\n"},
    {"plural-index-x.po", 1, 1, ":8: plural forms (msgid_plural)", ""},
    {"plural-index-1-only.po", 1, 1, ":8: plural forms (msgid_plural)", ""},
    {"plural-forms.po", 0, 1, ":9: plural forms (msgid_plural)", ""},
    {"hex-escape-long.po", 0, 0, "", "K#B#\r\n"},
    {"empty.po", 1, 1, ":1: no PO entry", ""},
    {"keyword-and-blanks.po", 1, 1, ":8: a keyword without its string", ""},
    {"escape-nul.po", 0, 1, ":8: a malformed string: an escape of the NUL byte", ""},
    {"escape-quote-mark.po", 1, 1, ":8: a malformed string: an escape that gettext does not know",
     ""},
};

class HostilePo : public resmerge_test::InFolder, public ::testing::WithParamInterface<Case> {};

TEST_P(HostilePo, ImportRefusesWhereMsgfmtDoes_AndReadsTheRestAsGettextDoes) {
    const Case& c = GetParam();
    const fs::path fixture = fs::path(RM_HOSTILE_PO_DIR) / c.file;
    File(c.file, ReadBytes(fixture));
    if (fs::exists("/usr/bin/msgfmt")) {
        testing_support::ProcessOptions options;
        options.workingDir = dir.Path();
        const Result msgfmt = testing_support::RunProcess(
            "/usr/bin/msgfmt", {"-c", "-o", "/dev/null", c.file}, options);
        EXPECT_EQ(msgfmt.status, c.msgfmt) << msgfmt.err;
    }
    File("t.txt", "OLD#table#\r\n");
    const Result r = Run({"po", "import", c.file, "-o", "t.txt"});
    EXPECT_EQ(r.status, c.import) << r.err;
    if (c.import != 0) {
        EXPECT_THAT(r.err, HasSubstr(std::string(c.file) + c.told));
        EXPECT_EQ(ReadBytes(dir / "t.txt"), "OLD#table#\r\n");
    } else {
        EXPECT_EQ(ReadBytes(dir / "t.txt"), c.table);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, HostilePo, ::testing::ValuesIn(Cases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.file; *p != '.'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

// The PO file is read with read(2): a read that fails (as one of a file cut
// short would, where a mapping of it ends the program) is told, and the
// table is left as it was.
TEST_F(HostilePo, ReadOfThePoFileFailing_IsToldAndLeavesTheTable) {
    File("in.po", ReadBytes(fs::path(RM_HOSTILE_PO_DIR) / "hex-escape-long.po"));
    File("t.txt", "OLD#table#\r\n");
    for (const char* when : {"1", "2"}) {
        std::string skip;
        const Result r =
            resmerge_test::UnderStrace(dir.Path(),
                                       {"-f", "-o", "/dev/null", "-P", "in.po", "-e", "trace=read",
                                        "-e", std::string("inject=read:error=EIO:when=") + when},
                                       {"po", "import", "in.po", "-o", "t.txt"}, skip);
        if (!skip.empty())
            GTEST_SKIP() << skip;
        EXPECT_EQ(r.status, 1) << when << r.err;
        EXPECT_THAT(r.err,
                    HasSubstr("in.po: cannot read: Input/output error; t.txt was not written"));
        EXPECT_EQ(ReadBytes(dir / "t.txt"), "OLD#table#\r\n");
    }
}

} // namespace
