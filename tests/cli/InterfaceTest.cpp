// Wherever an option may stand (before the command, or after each command),
// the help, the manual page and the bash completion each list exactly the
// options resmerge accepts there. What resmerge accepts is asked of the
// program itself, with every name any of them or the tables know and every
// single letter.

#include "cli/Interface.h"
#include "tests/cli/RunResmerge.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace {

using Names = std::set<std::string>;
using Sections = std::map<std::string, Names>; // heading -> names listed under it

// The names an options list gives in `entry`, the line of its label:
// "-o, --output=OUT   The file..." gives -o and --output.
Names NamesOfEntry(std::string_view entry) {
    Names names;
    std::istringstream words{std::string(entry)};
    std::string word;
    while (words >> word && word[0] == '-') {
        const bool more = word.back() == ',';
        if (more)
            word.pop_back();
        names.insert(word.substr(0, word.find('=')));
        if (!more)
            break;
    }
    return names;
}

// The entries of text laid out as headings at column `headingColumn` and
// option labels at `entryColumn`.
Sections Parse(const std::string& text, std::size_t headingColumn, std::size_t entryColumn) {
    Sections sections;
    std::string heading;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t column = line.find_first_not_of(' ');
        if (column == std::string::npos)
            continue;
        if (column == headingColumn && line.back() == ':')
            heading = line.substr(column);
        else if (column == entryColumn && line[column] == '-' && !heading.empty())
            sections[heading].merge(NamesOfEntry(line.substr(column)));
    }
    return sections;
}

std::string OptionsOf(const resmerge::CommandInfo& c) {
    return "Options of " + std::string(c.name) + ":";
}

Names Union(Names a, const Names& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// "po export" is two arguments.
std::vector<std::string> CommandWords(const std::string& command) {
    std::vector<std::string> words;
    std::istringstream in(command);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Every option name the tables know, every single letter, and names near
// the real ones.
const Names& Candidates() {
    static const Names candidates = [] {
        Names names = {"--frob", "--outpu", "--dry", "--jsonx", "--help-all"};
        for (const resmerge::OptionInfo& o : resmerge::OptionRows()) {
            names.insert("--" + std::string(o.longName));
            if (o.shortName != '\0')
                names.insert(std::string("-") + o.shortName);
        }
        for (char c = 'a'; c <= 'z'; ++c)
            names.insert({std::string("-") + c, std::string("-") + char(c - 'a' + 'A')});
        for (char c = '0'; c <= '9'; ++c)
            names.insert(std::string("-") + c);
        return names;
    }();
    return candidates;
}

// Whether resmerge, with `command` ("" for none), takes `name`; asked once.
bool Accepts(const std::string& command, const std::string& name) {
    static std::map<std::pair<std::string, std::string>, bool> known;
    const auto [at, isNew] = known.try_emplace({command, name}, false);
    if (isNew) {
        std::vector<std::string> args = CommandWords(command);
        args.push_back(name);
        const resmerge_test::Result r = resmerge_test::Run(args, std::filesystem::current_path());
        EXPECT_GE(r.status, 0) << r.startError;
        at->second = r.status >= 0 && r.err.find("unknown option") == std::string::npos;
    }
    return at->second;
}

// Every candidate that resmerge takes there; the names a list gives join the
// candidates, so a name listed but not taken is asked too.
Names Accepted(const std::string& command, const Names& listed) {
    Names accepted;
    for (const std::string& name : Union(Candidates(), listed))
        if (Accepts(command, name))
            accepted.insert(name);
    EXPECT_FALSE(accepted.empty()) << "'" << command << "'";
    return accepted;
}

std::string Help(const std::string& command) {
    std::vector<std::string> args = CommandWords(command);
    args.push_back("--help");
    const resmerge_test::Result r = resmerge_test::Run(args, std::filesystem::current_path());
    EXPECT_EQ(r.status, 0);
    return r.out;
}

TEST(Interface, EachCommandsHelpListsExactlyWhatItAccepts) {
    for (const resmerge::CommandInfo& c : resmerge::Commands()) {
        const std::string name(c.name);
        const Names listed = Parse(Help(name), 0, 2)["Options:"];
        EXPECT_EQ(listed, Accepted(name, listed)) << name;
    }
}

// The program's help lists under "Options:" what every command takes, and
// may take before it; each command adds its own.
void ExpectProgramLayout(const Sections& sections, const std::string& top, const char* what) {
    const auto found = sections.find(top);
    ASSERT_NE(found, sections.end()) << what;
    const Names& common = found->second;
    EXPECT_EQ(common, Accepted("", common)) << what;
    for (const resmerge::CommandInfo& c : resmerge::Commands()) {
        const auto own = sections.find(OptionsOf(c));
        const Names listed = Union(common, own == sections.end() ? Names{} : own->second);
        EXPECT_EQ(listed, Accepted(std::string(c.name), listed)) << what << ", " << c.name;
    }
}

TEST(Interface, ProgramHelpListsExactlyWhatEachPlaceAccepts) {
    ExpectProgramLayout(Parse(Help(""), 0, 2), "Options:", "help");
}

TEST(Interface, ManualPageListsExactlyWhatEachPlaceAccepts) {
    const char* page = std::getenv("RESMERGE_MAN_PAGE");
    const char* groff = std::getenv("RESMERGE_GROFF");
    ASSERT_NE(page, nullptr);
    if (groff == nullptr || *groff == '\0')
        GTEST_SKIP() << "no groff to render the manual page";
    // Plain text, lines long enough that no label is broken.
    const testing_support::ProcessResult r =
        testing_support::RunProcess(groff, {"-man", "-Tascii", "-P-cbou", "-rLL=200n", page});
    ASSERT_EQ(r.status, 0) << r.err;
    // Sections at column 0, sub-sections at 3, option labels at 7.
    std::string options;
    bool inOptions = false;
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] != ' ')
            inOptions = line == "OPTIONS";
        if (inOptions)
            options += (line.empty() || line[0] != ' ' ? "" : line) + "\n";
    }
    // The top of OPTIONS, before any sub-section, has no heading of its own.
    ExpectProgramLayout(Parse("   OPTIONS:\n" + options, 3, 7), "OPTIONS:", "manual page");
}

TEST(Interface, CompletionOffersExactlyWhatEachPlaceAccepts) {
    const char* completion = std::getenv("RESMERGE_COMPLETION");
    ASSERT_NE(completion, nullptr);
    // The two helpers the completion takes from the bash-completion package,
    // stood in for; then the options offered for "-" in each place, a line each.
    const std::string script = R"(
        _init_completion() {
            cur=${COMP_WORDS[COMP_CWORD]}; prev=${COMP_WORDS[COMP_CWORD - 1]}
            words=("${COMP_WORDS[@]}"); cword=$COMP_CWORD
        }
        _filedir() { COMPREPLY=(FILES); }
        source "$1" || exit 1
        shift
        for command in "$@"; do
            COMP_WORDS=(resmerge $command -); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
            COMPREPLY=(); _resmerge; echo "${COMPREPLY[*]}"
        done)";
    std::vector<std::string> args = {"-c", script, "bash", completion, ""};
    for (const resmerge::CommandInfo& c : resmerge::Commands())
        args.emplace_back(c.name);
    const testing_support::ProcessResult r = testing_support::RunProcess("/bin/bash", args);
    ASSERT_EQ(r.status, 0) << r.err;

    std::istringstream lines(r.out);
    for (std::size_t i = 0; i < args.size() - 4; ++i) {
        const std::string command = args[4 + i];
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << command;
        std::istringstream words(line);
        const Names offered{std::istream_iterator<std::string>(words), {}};
        EXPECT_EQ(offered, Accepted(command, offered)) << "'" << command << "'";
    }
}

} // namespace
