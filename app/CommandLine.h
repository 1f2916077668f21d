#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// The window's command line: --help, --version, or one table to load at start.
// It is read before the application object exists, so that --help and
// --version answer without a display; Qt's own options (-platform, -style,
// ...) are passed over here and left in argv for Qt.
namespace app {

struct StartRequest {
    enum class Action { Start, Help, Version, Error };
    Action action = Action::Start;
    // Start: the table to load first, made absolute; empty for none.
    std::filesystem::path file;
    // The value of Qt's -platform option, empty when not given.
    std::string platform;
    // Error: what was wrong, one line without the program's name.
    std::string error;
};

// `arguments` without the program's name.
StartRequest ReadCommandLine(const std::vector<std::string>& arguments);
StartRequest ReadCommandLine(int argc, const char* const* argv);

// Help and version go to `out` (exit status 0), an error to `err` as one line
// (exit status 2); nothing is printed for Start, which gives no status.
std::optional<int> AnswerWithoutWindow(const StartRequest& request, std::ostream& out,
                                       std::ostream& err);

} // namespace app
