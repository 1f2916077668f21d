// Renders the main window as a user sees it after loading a table and picking
// a key, into a PNG: screenshot <table> <png>. Started by scripts/screenshot
// under a virtual X display; not a test, and not part of the program.
#include "tests/support/MainWindow.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QListView>
#include <QMainWindow>
#include <QScreen>
#include <QTest>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <table.txt> <screenshot.png>\n", argv[0]);
        return 2;
    }
    const QString table = QString::fromLocal8Bit(argv[1]);
    const QString png = QString::fromLocal8Bit(argv[2]);

    vcl::TApplication application;
    if (!testing_support::ShowMainWindow()) {
        std::fprintf(stderr, "the window did not come up\n");
        return 1;
    }
    QMainWindow* window = Form1->Window();

    // What a user does: Ctrl+O, pick the file, click the fourth key.
    Form1->OpenDialog1->AnswerNextWith(table);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    if (Form1->LBKeys->Count() > 3)
        QTest::mouseClick(Form1->LBKeys->List()->viewport(), Qt::LeftButton, {},
                          Form1->LBKeys->ItemRect(3).center());
    QTest::qWait(200);

    const QRect frame = window->frameGeometry();
    const QPixmap shot =
        window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    if (!shot.save(png)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
