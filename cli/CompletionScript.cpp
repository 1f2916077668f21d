// Writes resmerge's bash completion at build time: the template's logic with
// the commands and options of Interface.h filled in, so the completion offers
// exactly what the parser takes.
//   resmerge_completion TEMPLATE OUTPUT

#include "cli/Interface.h"

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

using namespace resmerge;

namespace {

void Replace(std::string& text, std::string_view token, const std::string& by) {
    const std::size_t at = text.find(token);
    if (at == std::string::npos)
        throw std::runtime_error("the template lacks " + std::string(token));
    text.replace(at, token.size(), by);
}

std::string Words(std::string_view command, bool valuedOnly) {
    std::string words;
    for (const OptionInfo& o : OptionRows()) {
        if (!Takes(o, command) || (valuedOnly && o.value.empty()))
            continue;
        if (o.shortName != '\0')
            words += std::string(words.empty() ? "" : " ") + '-' + o.shortName;
        words += (words.empty() ? "--" : " --") + std::string(o.longName);
    }
    return words;
}

std::string Case(const std::string& pattern, std::string_view command) {
    return "        " + pattern + ")\n            options=\"" + Words(command, false) +
           "\"\n            valued=\"" + Words(command, true) + "\"\n            ;;\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: resmerge_completion TEMPLATE OUTPUT\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        if (!in)
            throw std::runtime_error(std::string("cannot read ") + argv[1]);
        std::string text = buffer.str();

        // A command of two words ("po export") is offered as its group's
        // word first, then its own; before its second word the group takes
        // what may stand before any command.
        std::string names, pattern, groupPattern, cases, groupCases;
        std::map<std::string, std::string> groups; // "po" -> "export import"
        for (const CommandInfo& c : Commands()) {
            const std::string name(c.name);
            const std::size_t space = name.find(' ');
            if (space == std::string::npos) {
                names += (names.empty() ? "" : " ") + name;
                pattern += (pattern.empty() ? "" : " | ") + name;
            } else {
                std::string& words = groups[name.substr(0, space)];
                words += (words.empty() ? "" : " ") + name.substr(space + 1);
            }
            cases += Case("\"" + name + "\"", c.name);
        }
        for (const auto& [group, words] : groups) {
            names += " " + group;
            groupPattern += (groupPattern.empty() ? "" : " | ") + group;
            cases += Case(group, "");
            groupCases += "        " + group + ")\n            COMPREPLY=($(compgen -W \"" + words +
                          "\" -- \"$cur\"))\n            return\n            ;;\n";
        }
        cases += Case("\"\"", "");
        cases.pop_back(); // the template's line ends it
        if (!groupCases.empty())
            groupCases.pop_back();
        Replace(text, "@COMMAND_PATTERN@", pattern);
        Replace(text, "@GROUP_PATTERN@", groupPattern.empty() ? "\"\"" : groupPattern);
        Replace(text, "@OPTION_CASES@", cases);
        Replace(text, "@GROUP_CASES@", groupCases);
        Replace(text, "@COMMANDS@", names);

        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out)
            throw std::runtime_error(std::string("cannot write ") + argv[2]);
    } catch (const std::exception& e) {
        std::cerr << "resmerge_completion: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
