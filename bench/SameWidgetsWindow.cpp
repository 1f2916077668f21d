// A reference for the start-up benchmark (bench/startup): the window's
// widgets, captions, font and menu made directly with Qt Widgets, with none
// of our layer and none of the window's start-up work. What it takes beside
// the empty window is what these widgets cost in Qt itself.
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Same widgets in plain Qt"));
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    window.setFont(font);
    auto* client = new QWidget;
    window.setCentralWidget(client);
    const auto place = [client](QWidget* widget, int left, int top, int width, int height) {
        widget->setParent(client);
        widget->setGeometry(left, top, width, height);
    };
    auto* label1 = new QLabel(QStringLiteral("Original Value:"));
    place(label1, 8, 184, 68, 13);
    label1->adjustSize();
    auto* label2 = new QLabel(QStringLiteral("Newl Value:"));
    place(label2, 8, 0, 57, 13);
    label2->adjustSize();
    place(new QPlainTextEdit(QStringLiteral("Memo1")), 0, 16, 321, 129);
    place(new QListView, 352, 16, 153, 545);
    place(new QListView, 0, 344, 321, 193);
    place(new QPushButton(QStringLiteral("Update Value String")), 0, 152, 217, 25);
    place(new QPushButton(QStringLiteral("Revert")), 248, 152, 75, 25);
    auto* memo2 = new QPlainTextEdit(QStringLiteral("Memo2"));
    place(memo2, 0, 200, 321, 129);
    memo2->setEnabled(false);
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("Load Txt Resource"), QKeySequence(QStringLiteral("Ctrl+O")));
    file->addAction(QStringLiteral("Load And Merge Resource"));
    file->addAction(QStringLiteral("Save Txt resource"), QKeySequence(QStringLiteral("Ctrl+S")));
    file->addSeparator();
    file->addAction(QStringLiteral("Clear Data"));
    file->addAction(QStringLiteral("&Exit"));
    window.resize(525, 622);
    window.show();
    return QApplication::exec();
}
