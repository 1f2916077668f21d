#pragma once

#include <QString>

// The program's start-up, in one place for main(), the tests, the benchmarks
// and the screenshot: each starts the window exactly as a user gets it.
namespace ui {

// The application title: the caption of the program's message boxes.
QString ApplicationTitle();
// The main window's caption: the title and the version.
QString WindowCaption();

// True when a window can be shown: a display to connect to, or a platform
// chosen in QT_QPA_PLATFORM that needs none. Otherwise says in one line on
// standard error that the program needs a desktop session and how to run it
// without one, and gives false; Qt itself would abort. Called before the
// application object is made.
bool DesktopSessionAvailable();

// Initialises the application object, gives it its title and has it create
// the main window Form1. A vcl::TApplication must exist.
void CreateMainWindow();

// The whole run as main() does it: CreateMainWindow, then the event loop. An
// exception that escapes either is shown with the standard display. The
// result is the process's exit code.
int RunApplication();

} // namespace ui
