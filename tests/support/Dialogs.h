#pragma once

// Answering the real modal windows: a test arms the answer, then runs what
// opens the window, whose nested event loop runs the answer.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace testing_support {

// Runs `act` on the modal window, a T, as soon as it is up.
template <typename T, typename Act> void WhenModalShows(Act act) {
    QTimer::singleShot(0, [act] {
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        act(window);
    });
}

// Where a user types the file's name.
inline QLineEdit* NameField(QFileDialog* dialog) {
    return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// Whether typing into a file dialog also asserts that its name field took the
// focus: it does in a dialog of its own, but not over the program's main
// window on the offscreen platform, where the typed name still wins.
enum class FocusCheck { None, Assert };

// Types `name` into the dialog's name field and presses Return. As a user
// types: into the focused field. An unfocused field is overwritten when the
// dialog's file list finishes loading, and the file selected in the list wins
// over it.
inline void TypeNameAndPressEnter(QFileDialog* dialog, const QString& name,
                                  FocusCheck check = FocusCheck::None) {
    QLineEdit* edit = NameField(dialog);
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    edit->setFocus();
    if (check == FocusCheck::Assert) {
        ASSERT_TRUE(edit->hasFocus());
    }
    edit->setText(name);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace testing_support
