// Start-up: the command line, the application object, its title, the main
// window, the event loop. The entry table already exists (static storage in
// Unit1).
#include "app/CommandLine.h"
#include "ui/Unit1.h"

#include <iostream>

using vcl::Application;
using vcl::Exception;

int main(int argc, char** argv) {
    // Before the application object: --help and --version need no display.
    const app::StartRequest request = app::ReadCommandLine(argc, argv);
    if (const std::optional<int> status = app::AnswerWithoutWindow(request, std::cout, std::cerr))
        return *status;
    vcl::TApplication application(argc, argv);
    try {
        Application->Initialize();
        Application->SetTitle(QStringLiteral("Norvel Resource Merger by Kestin"));
        Application->CreateForm(Form1);
        if (!request.file.empty())
            Form1->LoadFile(request.file);
        Application->Run();
    } catch (const Exception& E) {
        Application->ShowException(E);
    } catch (...) {
        Application->ShowException(Exception(QString()));
    }
    return 0;
}
