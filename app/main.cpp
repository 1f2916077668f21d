// Start-up: the application object, its title, the main window, the event
// loop. The entry table already exists (static storage in Unit1).
#include "ui/Unit1.h"

using vcl::Application;
using vcl::Exception;

int main() {
    vcl::TApplication application;
    try {
        Application->Initialize();
        Application->SetTitle(QStringLiteral("Norvel Resource Merger by Kestin"));
        Application->CreateForm(Form1);
        Application->Run();
    } catch (const Exception& E) {
        Application->ShowException(E);
    } catch (...) {
        Application->ShowException(Exception(QString()));
    }
    return 0;
}
