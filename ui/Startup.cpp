#include "ui/Startup.h"

#include "ui/Unit1.h"

namespace ui {

QString ApplicationTitle() {
    return QStringLiteral("Norvel Resource Merger by Kestin");
}

QString WindowCaption() {
    return ApplicationTitle() + QStringLiteral(" v 0.1");
}

void CreateMainWindow() {
    vcl::Application->Initialize();
    vcl::Application->SetTitle(ApplicationTitle());
    vcl::Application->CreateForm(Form1);
}

int RunApplication(const std::filesystem::path& loadAtStart) {
    try {
        CreateMainWindow();
        if (!loadAtStart.empty())
            Form1->LoadFile(loadAtStart);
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
