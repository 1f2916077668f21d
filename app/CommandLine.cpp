/*
 * Turns the arguments into one StartRequest and answers the requests that need no window. The
 * argc/argv overload drops the program's name and hands over to the vector overload, which walks
 * the arguments once from left to right and returns at the first help, version or error.
 * AnswerWithoutWindow then takes that result: an empty optional tells the caller to go on and open
 * the window, a number is the exit status.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <array>
#include <ostream>
#include <string_view>
#include <system_error>

namespace app {

namespace {

// Qt 6's own options, as QGuiApplication, QApplication and the X11 platform
// read them; each may also be written with two dashes.
constexpr std::array<std::string_view, 15> qtOptionsWithValue = {
    "platform",     "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowtitle", "qwindowicon",        "session",       "style",  "stylesheet",
    "display",      "geometry",           "title",         "icon",   "name"};
constexpr std::array<std::string_view, 6> qtFlags = {"reverse", "widgetcount", "nograb",
                                                     "dograb",  "sync",        "testability"};
// Options Qt also takes as "-name=value".
constexpr std::array<std::string_view, 4> qtJoinedOptions = {"style", "stylesheet", "session",
                                                             "qmljsdebugger"};

template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Starts from a fresh request, so a file or platform read before the mistake is not passed on with
// the error.
StartRequest Error(std::string message) {
    StartRequest request;
    request.action = StartRequest::Action::Error;
    request.error = std::move(message);
    return request;
}

} // namespace

StartRequest ReadCommandLine(const std::vector<std::string>& arguments) {
    StartRequest request;
    std::optional<std::string> file;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (onlyFiles || argument.empty() || argument[0] != '-') {
            if (argument.empty())
                return Error("an empty file name");
            if (file)
                return Error("one file name at most, got '" + *file + "' and '" + argument + "'");
            file = argument;
            continue;
        }
        if (argument == "--") {
            onlyFiles = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            // Returns at once, so the order counts: "--help --bogus" gives Help, while "--bogus
            // --help" gives Error.
            request.action = StartRequest::Action::Help;
            return request;
        }
        if (argument == "--version") {
            request.action = StartRequest::Action::Version;
            return request;
        }
        std::string_view name(argument);
        // Both "-style" and "--style" become "style". A lone "-" becomes an empty name, matches no
        // list and ends as an unknown option.
        name.remove_prefix(name.starts_with("--") ? 2 : 1);
        if (Contains(qtFlags, name))
            continue;
        if (Contains(qtOptionsWithValue, name)) {
            // Steps over the value, so that the loop does not take it for the file: "-platform
            // offscreen a.txt" gives platform "offscreen" and file "a.txt". The value is taken
            // even when it starts with a dash; as the last argument, the option has none and is an
            // error.
            if (++i == arguments.size())
                return Error("the option '" + argument + "' needs a value");
            if (name == "platform")
                request.platform = arguments[i];
            continue;
        }
        const std::size_t equals = name.find('=');
        // For "-style=fusion" the sign is at 5 and "style" is looked up. "-platform=offscreen" is
        // refused, since "platform" is only in the list whose value is a separate argument.
        if (equals != std::string_view::npos && Contains(qtJoinedOptions, name.substr(0, equals)))
            continue;
        return Error("unknown option '" + argument + "'");
    }
    if (file) {
        std::error_code error;
        // Resolved against the folder that is current now, so a later change of folder does not
        // alter which file is meant. The error_code form reports failure without throwing.
        request.file = std::filesystem::absolute(*file, error);
        if (error)
            return Error("cannot make '" + *file + "' absolute: " + error.message());
    }
    return request;
}

StartRequest ReadCommandLine(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return ReadCommandLine(arguments);
}

std::optional<int> AnswerWithoutWindow(const StartRequest& request, std::ostream& out,
                                       std::ostream& err) {
    switch (request.action) {
    case StartRequest::Action::Start:
        return std::nullopt;
    case StartRequest::Action::Help:
        out << "Usage: resource-merger [Qt options] [FILE]\n"
               "Edit text resource tables (records KEY#value#) and merge missing keys\n"
               "from another table.\n"
               "\n"
               "  FILE        load this table at start, as File > Load Txt Resource does\n"
               "  -h, --help  show this help and exit\n"
               "  --version   show the version and exit\n"
               "  --          take what follows as the file name, even if it starts with -\n"
               "\n"
               "Qt's own options work too, such as -platform NAME, -style NAME, -reverse.\n"
               "resmerge does the same Load, merge and Save from scripts.\n";
        return 0;
    case StartRequest::Action::Version:
        out << "resource-merger " RM_VERSION "\n";
        return 0;
    case StartRequest::Action::Error:
        err << "resource-merger: " << request.error << " (see resource-merger --help)\n";
        return 2;
    }
    // Reached only if action holds a value outside the four enumerators; it then counts as an
    // error.
    return 2;
}

} // namespace app
