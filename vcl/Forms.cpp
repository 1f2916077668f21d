#include "vcl/Forms.h"

#include "vcl/DeferredIcons.h"
#include "vcl/Menus.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollArea>
#include <QSettings>
#include <QWindow>

namespace vcl {

TApplication* Application = nullptr;

// ---- TForm ----

class FormWindow : public QMainWindow {
public:
    explicit FormWindow(TForm* form) : form_(form) {}
    void Detach() { form_ = nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override {
        // Closing the main window ends the application, without a question.
        if (form_ != nullptr && Application != nullptr && Application->MainForm() == form_)
            Application->Terminate();
        QMainWindow::closeEvent(event);
    }
    bool event(QEvent* event) override {
        const bool handled = QMainWindow::event(event);
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            // A window manager reports its frame some time after mapping.
            if (form_ != nullptr)
                form_->FitOuterSize();
            break;
        default:
            break;
        }
        return handled;
    }

private:
    TForm* form_;
};

TForm::TForm(TComponent* Owner) : TWinControl(Owner, new FormWindow(this)) {
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("ClientScrollArea"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidgetResizable(false);
    scroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll_->viewport()->setBackgroundRole(QPalette::Window);
    client_ = new QWidget;
    client_->setObjectName(QStringLiteral("ClientArea"));
    client_->setFixedSize(0, 0);
    scroll_->setWidget(client_);
    Window()->setCentralWidget(scroll_);
}

TForm::~TForm() {
    DestroyComponents();
    static_cast<FormWindow*>(Window())->Detach();
    if (Application != nullptr)
        Application->FormDestroyed(this);
}

QMainWindow* TForm::Window() const {
    return static_cast<QMainWindow*>(Widget());
}
QWidget* TForm::ClientWidget() const {
    return client_;
}

QString TForm::Caption() const {
    return Window()->windowTitle();
}
void TForm::SetCaption(const QString& caption) {
    Window()->setWindowTitle(caption);
}

void TForm::SetBounds(int left, int top, int width, int height) {
    bounds_ = QRect(left, top, width, height);
    fittedMargins_ = QMargins();
    fitting_ = true;
    // Before the first show there is no frame yet: start with the whole size
    // as the client size and shrink once the decorations are known.
    Window()->move(left, top);
    Window()->resize(width, height);
    FitOuterSize();
}

void TForm::FitOuterSize() {
    QMainWindow* w = Window();
    if (!fitting_ || !w->isVisible() || w->windowState() != Qt::WindowNoState)
        return;
    const QRect outer = w->frameGeometry();
    const QRect inner = w->geometry();
    const QMargins margins(inner.left() - outer.left(), inner.top() - outer.top(),
                           outer.right() - inner.right(), outer.bottom() - inner.bottom());
    if (margins == fittedMargins_)
        return;
    const QSize expected = bounds_.size().shrunkBy(fittedMargins_);
    if (inner.size() != expected) {
        fitting_ = false; // the user (or the window manager) chose another size
        return;
    }
    fittedMargins_ = margins;
    w->resize(bounds_.size().shrunkBy(margins));
}

void TForm::SetFont(const QString& family, int height) {
    QFont font;
    font.setFamilies({family});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(height < 0 ? -height : height);
    Window()->setFont(font);
}

void TForm::SetMenu(TMainMenu* menu) {
    if (menu != nullptr)
        menu->ShowCaptions();
    Window()->setMenuBar(menu != nullptr ? menu->Bar() : nullptr);
}

void TForm::Show() {
    QMainWindow* w = Window();
    if (w->focusWidget() == nullptr) {
        if (TControl* first = FirstTabStop())
            first->Widget()->setFocus(Qt::OtherFocusReason);
    }
    w->show();
    FitOuterSize();
}

void TForm::Update() {
    QMainWindow* w = Window();
    QWindow* window = w->windowHandle();
    // Until the window system exposes the window, a paint would go nowhere.
    // Closing the window ends the wait as well.
    while (window != nullptr && w->isVisible() && !window->isExposed())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::WaitForMoreEvents);
    if (w->isVisible())
        w->repaint();
}

void TForm::Close() {
    Window()->close();
}

// ---- TApplication ----

class EventLoopApplication : public QApplication {
public:
    EventLoopApplication(int& argc, char** argv, TApplication* owner)
        : QApplication(argc, argv), owner_(owner) {}

    // The last line of defence, for code of ours that Qt calls outside the
    // components' events (an overridden event handler, say).
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            owner_->HandleException(std::current_exception());
            return false;
        }
    }

private:
    TApplication* owner_;
};

namespace {
// Qt needs a program name; the program gives its own in Initialize().
char programName[] = "application";
char* programArgv[] = {programName, nullptr};
} // namespace

TApplication::TApplication() : TApplication(argc_, programArgv) {}

TApplication::TApplication(int& argc, char** argv) : TComponent(nullptr) {
    app_ = std::make_unique<EventLoopApplication>(argc, argv, this);
    // Only the main form ends the loop, by Terminate() when it closes; a
    // message box or dialog closing last must not.
    QApplication::setQuitOnLastWindowClosed(false);
    // The program keeps nothing between runs, but Qt's file dialog stores its
    // folder history and layout in the user's settings (QtProject.conf in
    // the config folder). User settings go to a path that can never be a
    // folder, so every such write fails quietly and nothing is read back.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
    QApplication::setStyle(StyleWithDeferredIcons());
    Application = this;
    SetExceptionHandler([](std::exception_ptr error) { Application->HandleException(error); });
}

TApplication::~TApplication() {
    DestroyComponents();
    if (Application == this) {
        Application = nullptr;
        SetExceptionHandler(nullptr);
    }
    app_.reset();
}

void TApplication::Initialize(const QString& programName) {
    // Qt would name the application after argv[0]; the desktop entry and the
    // window class go by this name wherever the program was started from.
    QCoreApplication::setApplicationName(programName);
    QGuiApplication::setDesktopFileName(programName);
}

QString TApplication::Title() const {
    return title_.isEmpty() ? QCoreApplication::applicationName() : title_;
}

void TApplication::SetTitle(const QString& title) {
    // Not Qt's application display name: Qt would append it to every
    // window's title, and each window shows exactly its own caption.
    title_ = title;
}

void TApplication::FormDestroyed(TForm* form) {
    if (mainForm_ == form)
        mainForm_ = nullptr;
}

void TApplication::Run() {
    if (terminated_)
        return;
    if (mainForm_ != nullptr)
        mainForm_->Show();
    QApplication::exec();
}

void TApplication::Terminate() {
    terminated_ = true;
    QCoreApplication::exit(0);
}

QString TApplication::DisplayedMessage(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

void TApplication::ShowException(const Exception& E) {
    QWidget* previous = QApplication::activeWindow();
    QWidget* parent =
        mainForm_ != nullptr && mainForm_->Window()->isVisible() ? mainForm_->Window() : nullptr;
    QMessageBox box(QMessageBox::Critical, Title(), DisplayedMessage(E.Message()), QMessageBox::Ok,
                    parent);
    box.setObjectName(QStringLiteral("ExceptionMessageBox"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
    // Without a window manager (offscreen, bare Xvfb) nothing gets the
    // activation back, and the keyboard would go nowhere.
    if (previous != nullptr)
        previous->activateWindow();
}

void TApplication::HandleException(std::exception_ptr error) {
    // An exception raised while its own box is being shown (a paint handler,
    // say) would stack boxes without end; the first one is enough.
    if (showingException_)
        return;
    showingException_ = true;
    try {
        try {
            std::rethrow_exception(error);
        } catch (const Exception& E) {
            ShowException(E);
        } catch (const std::exception& e) {
            ShowException(Exception(QString::fromLocal8Bit(e.what())));
        } catch (...) {
            ShowException(Exception(QString()));
        }
    } catch (...) {
        showingException_ = false;
        throw;
    }
    showingException_ = false;
}

} // namespace vcl
