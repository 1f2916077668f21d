#pragma once

#include "vcl/Controls.h"

#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QString>

#include <exception>
#include <memory>

class QApplication;
class QMainWindow;
class QScrollArea;

namespace vcl {

class TMainMenu;
class TApplication;

// A top-level window with a menu bar and a client area of fixed extent:
// controls keep their positions and sizes, and a window smaller than its
// contents scrolls.
class TForm : public TWinControl {
public:
    explicit TForm(TComponent* Owner);
    ~TForm() override;

    QMainWindow* Window() const;
    QWidget* ClientWidget() const override;

    QString Caption() const;
    void SetCaption(const QString& caption);

    // The outer frame: position on the screen and size with the window
    // decorations. The size is met once the frame is known, after showing.
    void SetBounds(int left, int top, int width, int height);

    // `height` as forms store it: negative is the character height in pixels.
    // A family that is not installed falls back to the system's sans serif.
    void SetFont(const QString& family, int height);

    // The menu is complete: its captions are shown from here on.
    void SetMenu(TMainMenu* menu);

    // Shows the window; the first control in the Tab chain takes the focus.
    void Show();
    // Paints the shown window now, once the window system has put it on the
    // screen, before a long piece of work that handles no events. Only the
    // window system's events are handled meanwhile; input waits for the
    // event loop, so no handler runs before that work.
    void Update();
    void Close();

private:
    friend class FormWindow;
    void FitOuterSize();

    QPointer<QScrollArea> scroll_;
    QPointer<QWidget> client_;
    QRect bounds_;
    // Frame margins the client size was last computed with; fitting stops
    // once the user has resized the window.
    QMargins fittedMargins_;
    bool fitting_ = false;
};

// The application object: the one QApplication, its forms, its title, and the
// event loop that shows what escapes a handler and goes on.
class TApplication : public TComponent {
public:
    // The command line is not read: Qt sees only a program name.
    TApplication();
    // Qt takes its own options (-platform, -style, ...) out of argc and argv,
    // which must outlive the application object.
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // Names the application, its desktop entry and its windows' class,
    // before the first form is created.
    void Initialize(const QString& programName);

    QString Title() const;
    // Captions the application's message boxes; windows keep their own
    // captions, with nothing added.
    void SetTitle(const QString& title);

    // Creates a form owned by the application; the first becomes the main form.
    template <typename T> void CreateForm(T*& reference) {
        T* form = new T(this);
        reference = form;
        if (mainForm_ == nullptr)
            mainForm_ = form;
    }
    TForm* MainForm() const { return mainForm_; }

    // Shows the main form and handles events until Terminate().
    void Run();
    // The loop ends once the current event is handled.
    void Terminate();

    // The standard display: a message box captioned with the title, an error
    // icon, one OK button, and the message with a full stop appended when its
    // last character's code is above that of ".".
    void ShowException(const Exception& E);
    static QString DisplayedMessage(const QString& message);
    // Shows any exception with the standard display: an Exception with its
    // message, another std::exception with its text, anything else without.
    void HandleException(std::exception_ptr error);

private:
    friend class TForm;
    void FormDestroyed(TForm* form);

    int argc_ = 1;
    std::unique_ptr<QApplication> app_;
    QString title_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool showingException_ = false;
};

// The one application object, set while it exists.
extern TApplication* Application;

} // namespace vcl
