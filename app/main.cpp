// Start-up: the application object, then the window's run. The entry table
// already exists (static storage in Unit1).
#include "ui/Startup.h"
#include "vcl/Forms.h"

int main() {
    if (!ui::DesktopSessionAvailable())
        return 1;
    vcl::TApplication application;
    return ui::RunApplication();
}
