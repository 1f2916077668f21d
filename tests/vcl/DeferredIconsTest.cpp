// The application's style defers the menu bar's extension icons: a window
// with a menu loads no image plugin, and the icon still draws as the style
// Qt chose would draw it. A program of its own, since any message box in
// the same process would load the plugins anyway.
#include "vcl/Vcl.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QProxyStyle>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

using namespace vcl;

namespace {

// The image plugins mapped into this process, from the kernel's own list.
std::string LoadedImagePlugins() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    std::string found;
    while (std::getline(maps, line)) {
        if (line.find("/imageformats/") == std::string::npos)
            continue;
        const std::string name = line.substr(line.rfind('/') + 1) + ' ';
        if (found.find(name) == std::string::npos)
            found += name;
    }
    return found;
}

class TestForm : public TForm {
public:
    explicit TestForm(TComponent* owner) : TForm(owner) {
        Menu = new TMainMenu(this);
        auto* file = new TMenuItem(this);
        file->SetCaption(QStringLiteral("&File"));
        Menu->Add(file);
    }
    TMainMenu* Menu;
};

TEST(DeferredIcons, AWindowWithAMenuLoadsNoImagePlugin) {
    TApplication app;
    Application->Initialize(QStringLiteral("vcl-tests"));
    TestForm* form = nullptr;
    Application->CreateForm(form);
    form->Show();
    QApplication::processEvents();
    EXPECT_EQ(LoadedImagePlugins(), "");
}

TEST(DeferredIcons, ExtensionIconsDrawAsTheChosenStyleDrawsThem) {
    TApplication app;
    const auto* proxy = qobject_cast<const QProxyStyle*>(QApplication::style());
    ASSERT_NE(proxy, nullptr);
    for (const QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon ours = QApplication::style()->standardIcon(which);
        const QIcon base = proxy->baseStyle()->standardIcon(which);
        ASSERT_FALSE(ours.isNull()) << which;
        for (const int size : {16, 32}) {
            const QImage expected = base.pixmap(size).toImage();
            ASSERT_FALSE(expected.isNull()) << which << ' ' << size;
            EXPECT_EQ(ours.pixmap(size).toImage(), expected) << which << ' ' << size;
            EXPECT_EQ(ours.actualSize(QSize(size, size)), base.actualSize(QSize(size, size)));
        }
    }
}

} // namespace
