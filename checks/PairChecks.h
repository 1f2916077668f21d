#pragma once

#include "checks/CheckIds.h"

#include <string>
#include <string_view>
#include <vector>

// The checks of one translation against its source value.
namespace checks {

struct Problem {
    Id id;
    std::string message; // "%d in the source is %s here"; several joined by "; "
};

// Turns bytes of a value quoted in a message into text that is safe to
// show; the caller's, so that every message escapes alike.
using ShowBytes = std::string (*)(std::string_view);

// Runs the checks of `enabled` that compare with the source, at most one
// problem each, in the order of Id.
std::vector<Problem> CheckPair(std::string_view source, std::string_view translation, Mask enabled,
                               ShowBytes show);

// The accelerator marks of `value`: each "&" that is not "&&", does not
// end the value or stand before a blank, and starts no entity such as
// "&amp;" or "&#39;" (text, not menus, writes those).
int Accelerators(std::string_view value);

} // namespace checks
