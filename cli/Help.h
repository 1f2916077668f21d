#pragma once

#include <string_view>

namespace resmerge {

// The text of --help for the program ("") or one command, wrapped to 80
// columns, with an example for each command.
std::string_view HelpText(std::string_view command);

} // namespace resmerge
