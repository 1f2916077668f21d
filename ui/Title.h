#pragma once

#include <QString>

// The program's name as the window and its message boxes show it, apart
// from the start-up: the form's definition needs the caption, and nothing
// the start-up creates may need the start-up.
namespace ui {

// The application title: the caption of the program's message boxes.
inline QString ApplicationTitle() {
    return QStringLiteral("Norvel Resource Merger by Kestin");
}

// The main window's caption: the title and the version.
inline QString WindowCaption() {
    return ApplicationTitle() + QStringLiteral(" v 0.1");
}

} // namespace ui
