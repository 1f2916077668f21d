// The application object: the event loop that shows escaped exceptions and
// goes on, the standard display, termination. Each test has its own
// application object, as the program has one for its run.
#include "tests/support/Dialogs.h"
#include "tests/support/EventLoop.h"
#include "tests/support/QtPrint.h"
#include "vcl/Vcl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace vcl;

namespace {

// Holds copies of what the message box showed, since the box may be gone by the time a test checks
// them. A test asserts shown first: while it is false the other fields are only their defaults.
struct ShownBox {
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
};

// Reads the message box once it is up, then presses its OK button.
void ReadAndCloseBoxWhenShown(ShownBox& box) {
    // Must be called before the action that raises the box, because that action does not return
    // while the box is up. The callback keeps a reference to box, so the caller's ShownBox has to
    // outlive it.
    testing_support::WhenModalShows<QMessageBox>([&box](QMessageBox* m) {
        box.shown = true;
        box.title = m->windowTitle();
        box.text = m->text();
        box.icon = m->icon();
        box.buttons = static_cast<int>(m->buttons().size());
        // Ends the modal box. Without this press the click or key that raised it would never
        // return to the test.
        QTest::mouseClick(m->button(QMessageBox::Ok), Qt::LeftButton);
    });
}

const QString AppTitle = QStringLiteral("An application title");

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first because the lines below go through the global Application, which exists only
        // as long as app_ does.
        app_ = std::make_unique<TApplication>();
        Application->Initialize(QStringLiteral("vcl-tests"));
        Application->SetTitle(AppTitle);
        // The first form created becomes the main form, the one Run shows. The application owns
        // it, so form_ dangles once app_ is reset.
        Application->CreateForm(form_);
        form_->SetBounds(10, 10, 300, 200);
        button_ = new TButton(form_);
        button_->SetBounds(10, 10, 120, 25);
        button_->SetParent(form_);
        button_->SetTabOrder(0);
    }
    // Does nothing when a test has already reset app_ itself.
    void TearDown() override { app_.reset(); }

    void ShowAndActivate() {
        form_->Show();
        form_->Window()->activateWindow();
        // Key events and shortcuts need an active window, and activation arrives asynchronously.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_->Window()));
    }
    void Click() { QTest::mouseClick(button_->Widget(), Qt::LeftButton); }

    std::unique_ptr<TApplication> app_;
    TForm* form_ = nullptr;
    TButton* button_ = nullptr;
};

// The last character decides, by its code compared with that of the full stop (0x2E). "path/" ends
// in 0x2F and gets one, as do "Why?" and the accented letter; "a-" ends in 0x2D and stays as it
// is, like "(1)" and "Stop!". An empty message stays empty.
TEST(StandardDisplay, AppendsAFullStopAfterCharactersAboveIt) {
    struct Case {
        const char* message;
        const char* shown;
    };
    const Case cases[] = {
        {"Disk full", "Disk full."},
        {"Done.", "Done."},
        {"", ""},
        {"Stop!", "Stop!"},
        {"Why?", "Why?."},
        {"a-", "a-"},
        {"path/", "path/."},
        {"x,", "x,"},
        {"(1)", "(1)"},
        {"end 9", "end 9."},
        {"caf\u00e9", "caf\u00e9."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TApplication::DisplayedMessage(QString::fromUtf8(c.message)),
                  QString::fromUtf8(c.shown))
            << c.message;
    }
}

TEST_F(ApplicationTest, ExceptionEscapingAHandler_IsShownAndTheLoopGoesOn) {
    ShowAndActivate();
    int runs = 0;
    button_->OnClick = [&](TObject*) {
        ++runs;
        // Only the first click throws. The second must run through quietly, as no callback is
        // waiting then to close another box.
        if (runs == 1)
            throw Exception(QStringLiteral("Cannot do that"));
    };
    ShownBox box;
    ReadAndCloseBoxWhenShown(box);
    Click();
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.title, AppTitle);
    EXPECT_EQ(box.text, QStringLiteral("Cannot do that."));
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, 1);

    // The window has the keyboard back and handles the next event.
    EXPECT_TRUE(QTest::qWaitForWindowActive(form_->Window()));
    Click();
    EXPECT_EQ(runs, 2);
}

TEST_F(ApplicationTest, OtherExceptions_AreShownWithTheirTextOrWithout) {
    ShowAndActivate();
    struct Case {
        std::function<void()> raise;
        QString text;
    };
    const Case cases[] = {
        {[] { throw std::runtime_error("no room"); }, QStringLiteral("no room.")},
        {[] { throw 42; }, QString()},
    };
    for (const Case& c : cases) {
        button_->OnClick = [&](TObject*) { c.raise(); };
        ShownBox box;
        ReadAndCloseBoxWhenShown(box);
        Click();
        ASSERT_TRUE(box.shown);
        EXPECT_EQ(box.text, c.text);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_->Window()));
    }
}

TEST_F(ApplicationTest, ExceptionFromAShortcut_IsCaughtToo) {
    auto* list = new TActionList(form_);
    auto* action = new TAction(form_);
    action->SetActionList(list);
    // Matches the Ctrl+K sent below. The key goes to the button, which has no handler of its own
    // here, so the exception can only come from the action.
    action->SetShortCut(scCtrl + 'K');
    action->OnExecute = [](TObject*) { throw Exception(QStringLiteral("from a key")); };
    ShowAndActivate();
    ShownBox box;
    ReadAndCloseBoxWhenShown(box);
    QTest::keyClick(button_->Widget(), Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.text, QStringLiteral("from a key."));
}

#if defined(__SANITIZE_ADDRESS__)
struct IgnoreLeaksHere {
    // Allocations made between this call and the matching enable are not reported as leaks, so the
    // object has to live for the whole test body.
    IgnoreLeaksHere() { __lsan_disable(); }
    ~IgnoreLeaksHere() { __lsan_enable(); }
};
#else
// Lets the test declare the same object in builds without the address sanitizer.
struct IgnoreLeaksHere {};
#endif

// Code of ours that Qt calls directly, outside the components' events.
class ThrowingWidget : public QWidget {
protected:
    void mousePressEvent(QMouseEvent*) override {
        throw Exception(QStringLiteral("from an event handler"));
    }
};

TEST_F(ApplicationTest, ExceptionFromAnEventHandlerOfOurs_IsCaughtByTheLoop) {
    // Qt's frames between the throw and the loop are not unwound with their
    // destructors (Qt is built without exception support), so what they hold
    // leaks: the reason components catch at their own boundary instead.
    [[maybe_unused]] IgnoreLeaksHere ignore;
    auto* widget = new ThrowingWidget;
    // The parent deletes the widget. Since it is added before the form is shown, it becomes
    // visible along with the form and needs no show() of its own.
    widget->setParent(form_->ClientWidget());
    widget->setGeometry(150, 10, 40, 40);
    ShowAndActivate();
    ShownBox box;
    ReadAndCloseBoxWhenShown(box);
    QTest::mouseClick(widget, Qt::LeftButton);
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.text, QStringLiteral("from an event handler."));
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_->Window()));
    int runs = 0;
    button_->OnClick = [&](TObject*) { ++runs; };
    Click();
    EXPECT_EQ(runs, 1);
}

TEST_F(ApplicationTest, WithoutAnApplicationObject_HandlerExceptionsGoToTheCaller) {
    // From here form_ and button_ point to destroyed objects, so the test uses neither. With no
    // application to show the exception, CallFromQt lets it through.
    app_.reset();
    EXPECT_THROW(CallFromQt([] { throw Exception(QStringLiteral("x")); }), Exception);
}

TEST_F(ApplicationTest, Terminate_EndsRunAfterTheCurrentEvent) {
    bool handlerFinished = false;
    // The zero timer cannot fire until Run processes events, so Terminate is called from inside
    // the loop. The flag set after it proves that Terminate returns to its caller and does not cut
    // the handler short.
    QTimer::singleShot(0, [&] {
        Application->Terminate();
        handlerFinished = true;
    });
    Application->Run();
    EXPECT_TRUE(handlerFinished);
    EXPECT_FALSE(testing_support::RunStillHandlesEvents());
    EXPECT_TRUE(form_->Window()->isVisible()) << "Run shows the main form";
}

TEST_F(ApplicationTest, ClosingTheMainForm_EndsRun) {
    QTimer::singleShot(0, [&] { form_->Window()->close(); });
    Application->Run();
    EXPECT_FALSE(testing_support::RunStillHandlesEvents());
}

TEST_F(ApplicationTest, TerminateBeforeRun_ReturnsAtOnce) {
    // The request is remembered: Run then returns without showing the main form or waiting for an
    // event.
    Application->Terminate();
    Application->Run();
    EXPECT_FALSE(form_->Window()->isVisible());
}

TEST_F(ApplicationTest, Shutdown_DestroysTheFormsItOwns) {
    // A QPointer turns null when its object is destroyed, so it can be checked after the reset,
    // where a plain pointer would dangle.
    QPointer<QMainWindow> window = form_->Window();
    EXPECT_EQ(Application->MainForm(), form_);
    app_.reset();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(Application, nullptr);
}

} // namespace
