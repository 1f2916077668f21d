#include "tests/support/MainWindow.h"

#include "ui/Startup.h"

#include <QMainWindow>
#include <QTest>

namespace testing_support {

bool ShowMainWindow() {
    if (Form1 == nullptr)
        ui::CreateMainWindow();
    Form1->Show();
    // No window manager activates it, offscreen or under a bare X server.
    Form1->Window()->activateWindow();
    return QTest::qWaitForWindowExposed(Form1->Window()) &&
           QTest::qWaitForWindowActive(Form1->Window());
}

void MainWindowTest::SetUp() {
    Unit1::Table().Empty();
    app_ = std::make_unique<vcl::TApplication>();
    ui::CreateMainWindow();
}

void MainWindowTest::TearDown() {
    app_.reset();
    Form1 = nullptr;
}

} // namespace testing_support
