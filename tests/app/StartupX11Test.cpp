// A table named on the command line, on a real X server: the window is on
// the screen and painted before the file is first touched, and what the user
// does meanwhile waits until the table is loaded. Run under xvfb-run; without
// a display the test is skipped.
#include "table/EntryTable.h"
#include "tests/support/SampleTables.h"
#include "tests/support/TempDir.h"
#include "ui/Startup.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QListView>
#include <QMainWindow>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Whether the watched file was opened or read since the last look.
bool Touched(int watch) {
    alignas(inotify_event) char events[4096];
    bool touched = false;
    while (::read(watch, events, sizeof events) > 0)
        touched = true;
    return touched;
}

// Watches the window from the application's side: what had happened when it
// was first painted, and when the user's click was handled.
class StartOrder : public QObject {
public:
    explicit StartOrder(int watch) : watch_(watch) {}

    bool painted = false;
    bool exposedAtPaint = false;
    bool fileTouchedAtPaint = true;
    int entriesAtPaint = -1;
    int entriesAtClick = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || Form1 == nullptr || widget->window() != Form1->Window())
            return false;
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            exposedAtPaint = Form1->Window()->windowHandle()->isExposed();
            fileTouchedAtPaint = Touched(watch_);
            entriesAtPaint = Unit1::Table().EntryCount();
            ClickTheKeyList();
        } else if (event->type() == QEvent::MouseButtonPress && entriesAtClick < 0) {
            entriesAtClick = Unit1::Table().EntryCount();
            QMetaObject::invokeMethod(
                qApp, [] { vcl::Application->Terminate(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    // A real click through the X server, there before the table is read.
    static void ClickTheKeyList() {
        QWidget* keys = Form1->LBKeys->List()->viewport();
        const QPoint at = keys->mapTo(Form1->Window(), QPoint(20, 20));
        const std::string command =
            "xdotool mousemove --window " + std::to_string(Form1->Window()->winId()) + " " +
            std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }

    int watch_;
};

TEST(StartupOnX11, FileOnTheCommandLine_IsReadOnceTheWindowIsPaintedAndBeforeAnyInput) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        GTEST_SKIP() << "no X display: run under xvfb-run (scripts/test does)";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is missing (Debian: xdotool)";
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);

    testing_support::TempDir dir;
    const std::filesystem::path file = dir / "table.txt";
    testing_support::WriteBytes(file, samples::WordTable(20'000));
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, file.c_str(), IN_OPEN | IN_ACCESS), 0);

    Unit1::Table().Empty();
    {
        vcl::TApplication application;
        StartOrder order(watch);
        qApp->installEventFilter(&order);
        // Should the click never arrive, the run still ends.
        QTimer::singleShot(60'000, qApp, [] { vcl::Application->Terminate(); });
        EXPECT_EQ(ui::RunApplication(file), 0);
        qApp->removeEventFilter(&order);

        EXPECT_TRUE(order.painted);
        EXPECT_TRUE(order.exposedAtPaint) << "painted before the server showed it";
        EXPECT_FALSE(order.fileTouchedAtPaint) << "the file was opened before the first paint";
        EXPECT_EQ(order.entriesAtPaint, 0);
        EXPECT_EQ(order.entriesAtClick, EntryTable::MaxEntries)
            << "the click was handled before the table was loaded";
    }
    Form1 = nullptr;
    EXPECT_TRUE(Touched(watch)) << "the file was never read: the watch proves nothing";
    ::close(watch);
}

} // namespace
