#include "cli/Help.h"

#include "checks/CheckIds.h"
#include "cli/Interface.h"

namespace resmerge {

namespace {

constexpr std::size_t Width = 80;
// Where descriptions start; a longer label puts its description on the next
// line, indented this far, which help2man still reads as the same entry.
constexpr std::size_t TextColumn = 24;

// Appends `text` wrapped to Width, its first line continuing `out`'s last
// line at column `column`, the others indented by `indent`.
void AppendWrapped(std::string& out, std::string_view text, std::size_t column,
                   std::size_t indent) {
    bool lineEmpty = true;
    while (!text.empty()) {
        const std::size_t end = text.find(' ');
        const std::string_view word = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (word.empty())
            continue;
        if (!lineEmpty && column + 1 + word.size() > Width) {
            out += '\n';
            out.append(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineEmpty = false;
    }
    out += '\n';
}

void AppendParagraphs(std::string& out, std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find("\n\n");
        AppendWrapped(out, text.substr(0, end), 0, 0);
        out += '\n';
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 2);
    }
}

void AppendEntry(std::string& out, std::string_view label, std::string_view text) {
    out += "  ";
    out += label;
    std::size_t column = 2 + label.size();
    if (column + 2 > TextColumn) {
        out += '\n';
        column = 0;
    }
    out.append(TextColumn - column, ' ');
    AppendWrapped(out, text, TextColumn, TextColumn);
}

std::string Label(const OptionInfo& o) {
    std::string label;
    if (o.shortName != '\0') {
        label += '-';
        label += o.shortName;
        label += ", ";
    }
    label += "--";
    label += o.longName;
    if (!o.value.empty()) {
        label += '=';
        label += o.value;
    }
    return label;
}

// The rows `command` ("" for none) takes; `beforeListed` leaves out those
// the list of what may stand before any command holds already.
void AppendOptions(std::string& out, std::string_view command, bool beforeListed = false) {
    for (const OptionInfo& o : OptionRows())
        if (Takes(o, command) && !(beforeListed && Takes(o, "")))
            AppendEntry(out, Label(o), o.help);
}

void AppendExamples(std::string& out, std::string_view examples) {
    out += "Examples:\n";
    while (!examples.empty()) {
        const std::size_t end = examples.find('\n');
        out += "  ";
        out += examples.substr(0, end);
        out += '\n';
        examples = end == std::string_view::npos ? std::string_view() : examples.substr(end + 1);
    }
}

// Every check of the one table, as check --help, the manual page (made of
// --help) and SARIF's rules show them.
void AppendChecks(std::string& out) {
    out += "Checks:\n";
    for (const checks::CheckInfo& c : checks::All()) {
        std::string text = "(" + std::string(checks::LevelName(c.level));
        if (c.needsSource)
            text += ", needs --source";
        if (!c.chosen)
            text += ", always on";
        else if (!c.byDefault)
            text += ", off unless named";
        text += ") ";
        text += c.description;
        AppendEntry(out, c.name, text);
    }
}

std::string ProgramHelp() {
    std::string out;
    const char* lead = "Usage: ";
    for (const CommandInfo& c : Commands()) {
        out += lead;
        out += "resmerge ";
        out += c.name;
        out += " [OPTIONS] ";
        out += c.usage;
        out += '\n';
        lead = "  or:  ";
    }
    out += lead;
    out += "resmerge --help | --version\n\n";
    AppendParagraphs(out, Program().about);

    out += "Commands:\n";
    for (const CommandInfo& c : Commands())
        AppendEntry(out, std::string(c.name) + " " + std::string(c.usage), c.summary);
    out += "\nOptions:\n";
    AppendOptions(out, "");
    for (const CommandInfo& c : Commands()) {
        out += "\nOptions of ";
        out += c.name;
        out += ":\n";
        AppendOptions(out, c.name, true);
    }
    out += '\n';
    AppendChecks(out);
    out += '\n';
    AppendExamples(out, Program().examples);
    out += '\n';
    AppendWrapped(out, Program().closing, 0, 0);
    return out;
}

std::string CommandHelp(const CommandInfo& c) {
    std::string out = "Usage: resmerge ";
    out += c.name;
    out += " [OPTIONS] ";
    out += c.usage;
    out += "\n\n";
    AppendParagraphs(out, c.description);
    out += "Options:\n";
    AppendOptions(out, c.name);
    out += '\n';
    if (c.name == "check") {
        AppendChecks(out);
        out += '\n';
    }
    AppendExamples(out, c.examples);
    return out;
}

} // namespace

std::string HelpText(std::string_view command) {
    if (const CommandInfo* c = FindCommand(command))
        return CommandHelp(*c);
    if (!IsCommandGroup(command))
        return ProgramHelp();
    // A group ("po") alone: the help of each of its commands.
    std::string out;
    for (const CommandInfo& c : Commands()) {
        if (c.name.size() > command.size() && c.name.starts_with(command) &&
            c.name[command.size()] == ' ')
            out += (out.empty() ? "" : "\n") + CommandHelp(c);
    }
    return out;
}

} // namespace resmerge
