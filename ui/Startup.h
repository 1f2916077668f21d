#pragma once

#include <filesystem>
#include <string_view>

// The program's start-up, in one place for main(), the tests, the benchmarks
// and the screenshot: each starts the window exactly as a user gets it.
namespace ui {

// True when a window can be shown: a display to connect to, or a platform
// chosen (-platform, else QT_QPA_PLATFORM) that needs none. Otherwise says in one line on
// standard error that the program needs a desktop session and how to run it
// without one, and gives false; Qt itself would abort. Called before the
// application object is made.
bool DesktopSessionAvailable(std::string_view platformOption = {});

// Initialises the application object, gives it its icon and its title and has
// it create the main window Form1. A vcl::TApplication must exist.
void CreateMainWindow();

// Shows and paints the main window, then loads `file` into it as the menu's
// Load would, under the same guard: an exception is shown with the standard
// display, and the window stays open with its log.
void LoadAtStart(const std::filesystem::path& file);

// The whole run as main() does it: CreateMainWindow, then, for a table named
// on the command line, the window shown and painted and the table loaded,
// then the event loop. An exception that escapes any of them is shown with
// the standard display. The result is the process's exit code.
int RunApplication(const std::filesystem::path& loadAtStart = {});

} // namespace ui
