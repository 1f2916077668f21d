// The floor for the start-up benchmark (bench/startup): an empty Qt Widgets
// window with a title, built with the program's flags, shown as soon as the
// application exists.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Empty Qt Widgets window"));
    window.resize(525, 622);
    window.show();
    return QApplication::exec();
}
