#pragma once

#include <string>
#include <string_view>

namespace resmerge {

// The text of --help for the program ("") or one command, made from the
// tables of Interface.h and wrapped to 80 columns. help2man turns the
// program's into the manual page: the layout is the one it reads (a usage
// line with its "or:" lines, "Options:", indented option lists, sub-headings
// ending in a colon).
std::string HelpText(std::string_view command);

} // namespace resmerge
