// Every command's lines, on standard output and standard error, with names,
// keys, values, unit ids and charset names made to break a terminal or to
// forge a CI runner's workflow command: no raw control byte reaches either
// stream, and no line begins as a workflow command.

#include "tests/cli/RunResmerge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

using resmerge_test::Result;

class HostileText : public resmerge_test::InFolder {};

// What a line may not hold or begin with; empty when it is clean. With
// `commands`, the run writes GitHub's workflow commands on purpose: a line
// may be one of resmerge's own, whose properties then hold no ":" that
// could end them early.
std::string WhatIsWrong(const std::string& line, bool commands) {
    if (commands && line.starts_with("::")) {
        const std::size_t end = line.find("::", 2);
        const std::string head = line.substr(2, end == std::string::npos ? 0 : end - 2);
        const std::string level = head.substr(0, head.find(' '));
        if (end == std::string::npos ||
            (level != "error" && level != "warning" && level != "notice"))
            return "begins as a workflow command of no level resmerge writes";
    } else if (line.starts_with("::") || line.starts_with("##[")) {
        return "begins as a workflow command";
    }
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7F)
            return "holds the control byte " + std::to_string(c);
        // C1 controls in UTF-8: U+0080 to U+009F, CSI (U+009B) among them.
        if (c == 0xC2 && i + 1 < line.size() && static_cast<unsigned char>(line[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(line[i + 1]) <= 0x9F)
            return "holds a C1 control";
    }
    return {};
}

void ExpectClean(const Result& r, const std::string& what, bool commands) {
    for (const std::string* stream : {&r.out, &r.err}) {
        std::istringstream lines(*stream);
        for (std::string line; std::getline(lines, line);)
            if (const std::string wrong = WhatIsWrong(line, commands && stream == &r.out);
                !wrong.empty())
                ADD_FAILURE() << what << ": a line " << wrong << ": " << line;
    }
}

TEST_F(HostileText, NoCommandLetsOutsideTextForgeALineOrReachTheTerminalRaw) {
    const std::string forged = "\n::error file=main.c,line=1::forged\n##[error]old\x1b[31m\xc2\x9b";
    const std::string name = "fr" + forged + ".txt";
    const std::string value = "::error file=a.c,line=1::forged \x1b]0;title\x07";
    File("en.txt", "HELLO#Hello#\r\nNEW#New#\r\nFMT#%d files#\r\n");
    File(name, "HELLO#" + value + "#\r\n::warning::key#x#\r\nFMT#%s fichiers#\r\nHELLO#again#\r\n");
    File("old.txt", "HELLO#Hi#\r\n");
    // An XLIFF unit whose id and target forge lines, and a PO file whose
    // charset does.
    File("in.xlf",
         "<?xml version=\"1.0\"?>\n<xliff xmlns=\"urn:oasis:names:tc:xliff:document:2.0\" "
         "version=\"2.0\" srcLang=\"en\" trgLang=\"fr\"><file id=\"f\"><unit id=\"a&#10;::error "
         "file=x::forged\"><segment><source>s</source><target>#&#10;::error::x</target></segment>"
         "</unit></file></xliff>\n");
    File("in.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n::error "
                  "x\\x1b\\n\"\n\nmsgctxt \"K\\n::error::k\"\nmsgid \"a\"\nmsgstr \"b\"\n");
    // Names the readers refuse, and so repeat: a version, a charset, an id
    // held twice, a table encoding.
    File("version.xlf", "<?xml version=\"1.0\"?>\n<xliff xmlns=\"urn:oasis:names:tc:xliff:"
                        "document:2.0\" version=\"9&#10;::error::v&#27;[31m\" srcLang=\"en\">"
                        "</xliff>\n");
    File("twice.xlf",
         "<?xml version=\"1.0\"?>\n<xliff xmlns=\"urn:oasis:names:tc:xliff:document:2.0\" "
         "version=\"2.0\" srcLang=\"en\" trgLang=\"fr\"><file id=\"f\"><unit id=\"u&#10;::e\">"
         "<segment><source>s</source></segment></unit><unit id=\"u&#10;::e\"><segment><source>s"
         "</source></segment></unit></file></xliff>\n");
    File("encoding.xlf",
         "<?xml version=\"1.0\"?>\n<xliff xmlns=\"urn:oasis:names:tc:xliff:document:2.0\" "
         "version=\"2.0\" srcLang=\"en\" trgLang=\"fr\"><file id=\"f\"><notes><note "
         "category=\"resmerge\">table encoding: x&#10;::error::e</note></notes><unit id=\"u\">"
         "<segment><source>s</source></segment></unit></file></xliff>\n");
    File("charset.po",
         "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=X\x1b[31m::error\\n\"\n\n"
         "msgctxt \"K\"\nmsgid \"a\"\nmsgstr \"b\"\n");
    const std::vector<std::vector<std::string>> runs = {
        {"merge", "-v", "--log", name, "en.txt", "-o", "out.txt"},
        {"merge", "--fail-on-conflict", "en.txt", name, "-o", "out" + forged + ".txt"},
        {"check", name, "en.txt"},
        {"check", "--source", "en.txt", "--checks", "all", name},
        {"diff", name, "en.txt"},
        {"status", "-v", "--source", "en.txt", name},
        {"update", "-v", "--source", "en.txt", "--previous-source", "old.txt", name, "-o",
         "out.txt"},
        {"po", "export", "--source", "en.txt", name, "-o", "out.txt"},
        {"xliff", "export", "--source", "en.txt", name, "-o", "out.txt"},
        {"po", "import", "in.po", "-o", "out.txt"},
        {"xliff", "import", "in.xlf", "-o", "out.txt"},
        {"xliff", "import", "--encoding", "x\n::error::enc", "in.xlf", "-o", "out.txt"},
        {"merge3", name, "en.txt", name, "-o", "out.txt"},
        {"merge", "missing" + forged + ".txt", "-o", "out.txt"},
        {"xliff", "import", "version.xlf", "-o", "out.txt"},
        {"xliff", "import", "twice.xlf", "-o", "out.txt"},
        {"xliff", "import", "encoding.xlf", "-o", "out.txt"},
        {"po", "import", "charset.po", "-o", "out.txt"},
        {"check", "--format", "github", "--source", "en.txt", name},
        {"check", "--format", "sarif", "--source", "en.txt", name},
        {"status", "--format", "github", "--source", "en.txt", name},
    };
    // Tables and exchange files go to a file: standard output carries lines
    // only where a command reports.
    for (const std::vector<std::string>& args : runs) {
        std::string what;
        for (const std::string& a : args)
            what += (what.empty() ? "" : " ") + a;
        const bool commands = std::find(args.begin(), args.end(), "github") != args.end();
        ExpectClean(Run(args), what, commands);
    }
}

} // namespace
