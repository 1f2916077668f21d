// Start-up: the command line, the application object, then the window's run.
// The entry table already exists (static storage in Unit1).
#include "app/CommandLine.h"
#include "ui/Startup.h"
#include "vcl/Forms.h"

#include <iostream>

int main(int argc, char** argv) {
    // Before the application object: --help and --version need no display.
    const app::StartRequest request = app::ReadCommandLine(argc, argv);
    if (const std::optional<int> status = app::AnswerWithoutWindow(request, std::cout, std::cerr))
        return *status;
    if (!ui::DesktopSessionAvailable(request.platform))
        return 1;
    vcl::TApplication application(argc, argv);
    return ui::RunApplication(request.file);
}
