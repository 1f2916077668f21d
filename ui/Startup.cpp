#include "ui/Startup.h"

#include "assets/icons/WindowIcon.h"
#include "ui/Title.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace ui {

namespace {
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}
} // namespace

bool DesktopSessionAvailable(std::string_view platformOption) {
    // -platform on the command line wins over the environment, as in Qt.
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    const std::string_view platform =
        !platformOption.empty() ? platformOption : (chosen != nullptr ? chosen : "");
    bool available = true;
    if (platform.empty())
        available = IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
    else if (platform.starts_with("xcb"))
        available = IsSet("DISPLAY");
    else if (platform.starts_with("wayland"))
        available = IsSet("WAYLAND_DISPLAY");
    if (!available) {
        std::fputs("resource-merger needs a desktop session (no display is set); without one, "
                   "run it on a virtual display: xvfb-run resource-merger\n",
                   stderr);
    }
    return available;
}

void CreateMainWindow() {
    vcl::Application->Initialize(QStringLiteral("resource-merger"));
    // Pixels compiled in: no file to find and no image reader to load, where
    // Qt's readers look through every image plugin installed first.
    const QImage icon(assets::WindowIconPixels, assets::WindowIconWidth, assets::WindowIconHeight,
                      assets::WindowIconWidth * 3, QImage::Format_RGB888);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    vcl::Application->SetTitle(ApplicationTitle());
    vcl::Application->CreateForm(Form1);
}

void LoadAtStart(const std::filesystem::path& file) {
    // The window first: a large table takes a while, and the user should see
    // the program come up, with the wait cursor over it, rather than nothing.
    Form1->Show();
    Form1->Update();
    // Guarded as the menu's Load is: what escapes is shown, and the window
    // stays with what the log got, instead of the program ending.
    vcl::CallFromQt([&file] { Form1->LoadFile(file); });
}

int RunApplication(const std::filesystem::path& loadAtStart) {
    try {
        CreateMainWindow();
        if (!loadAtStart.empty())
            LoadAtStart(loadAtStart);
        vcl::Application->Run();
    } catch (const vcl::Exception& E) {
        vcl::Application->ShowException(E);
    } catch (...) {
        // Anything else is shown as an exception without a message.
        vcl::Application->ShowException(vcl::Exception(QString()));
    }
    return 0;
}

} // namespace ui
