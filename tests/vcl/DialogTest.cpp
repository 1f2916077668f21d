// File dialogs: scripted answers for tests, and the real Qt dialog.
#include "tests/support/Dialogs.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempDir.h"
#include "vcl/Vcl.h"

#include <QDir>
#include <QFileDialog>
#include <QTest>
#include <gtest/gtest.h>

using namespace vcl;
using testing_support::FocusCheck;
using testing_support::NameField;
using testing_support::TempDir;
using testing_support::TypeNameAndPressEnter;
using testing_support::WhenModalShows;

namespace {

TEST(DialogAnswers, ComeInOrderAndOnlyAChosenNameChangesFileName) {
    TOpenDialog dialog(nullptr);
    dialog.SetFileName(QStringLiteral("start.txt"));
    // The answers queue up as a name, a cancel and a name, and each Execute below takes one from
    // the front.
    dialog.AnswerNextWith(QStringLiteral("/tmp/one.txt"));
    dialog.CancelNext();
    dialog.AnswerNextWith(QStringLiteral("two"));
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), QStringLiteral("/tmp/one.txt"));
    // A cancelled dialog returns false and leaves the name from the first answer in place.
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), QStringLiteral("/tmp/one.txt"));
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), QStringLiteral("two"));
    // Nothing may be left over: an Execute without a scripted answer opens the real dialog, as the
    // RealDialog tests do.
    EXPECT_FALSE(dialog.HasPendingAnswer());
}

TEST(DialogFilter, PairsBecomeQtNameFilters) {
    EXPECT_EQ(TOpenDialog::NameFilters(QStringLiteral("TXT Files|*.txt")),
              QStringList{QStringLiteral("TXT Files (*.txt)")});
    // Labels and patterns alternate between the bars. Several patterns of one label are split at
    // the semicolons and joined by spaces, as Qt wants them.
    EXPECT_EQ(TOpenDialog::NameFilters(QStringLiteral("Text|*.txt;*.text|All|*")),
              (QStringList{QStringLiteral("Text (*.txt *.text)"), QStringLiteral("All (*)")}));
    // No filter gives no entry at all, not one with an empty label.
    EXPECT_TRUE(TOpenDialog::NameFilters(QString()).isEmpty());
}

TEST(DialogStart, ForeignNamesOfferTheirLastPartInTheWorkingFolder) {
    struct Case {
        QString fileName;
        QString folder;
        QString name;
    };
    const QString cwd = QDir::currentPath();
    // A drive letter or leading backslashes name no folder on this system, so only the last part
    // is kept and the working folder is used. A relative name is resolved against the working
    // folder, and an empty one offers no name.
    const Case cases[] = {
        {QStringLiteral("C:\\Brackwater\\data\\skilldesctable.txt"), cwd,
         QStringLiteral("skilldesctable.txt")},
        {QStringLiteral("d:/x/y.txt"), cwd, QStringLiteral("y.txt")},
        {QStringLiteral("\\\\server\\share\\t.txt"), cwd, QStringLiteral("t.txt")},
        {QStringLiteral("/srv/tables/t.txt"), QStringLiteral("/srv/tables"),
         QStringLiteral("t.txt")},
        {QStringLiteral("rel/t.txt"), cwd + QStringLiteral("/rel"), QStringLiteral("t.txt")},
        {QString(), cwd, QString()},
    };
    for (const Case& c : cases) {
        const TOpenDialog::Start start = TOpenDialog::StartFor(c.fileName);
        EXPECT_EQ(start.folder, c.folder) << c.fileName.toStdString();
        EXPECT_EQ(start.name, c.name) << c.fileName.toStdString();
    }
}

// The name is offered only in its own folder: offered in another, Return
// would write to a file nobody chose.
TEST(DialogStart, InitialDirIsTheFolderWhateverTheFileName_AndOffersTheNameOnlyInItsFolder) {
    const QString cwd = QDir::currentPath();
    struct Case {
        QString fileName;
        QString initialDir;
        QString folder;
        QString name;
    };
    // A relative initial folder is resolved against the working folder. Folders are compared by
    // what they mean, so "/p/fr/../en/" counts as "/p/en" and the name is offered. A name with a
    // drive letter belongs to no folder here, so it is not offered in "/srv/x".
    const Case cases[] = {
        {QString(), QStringLiteral("/srv/x"), QStringLiteral("/srv/x"), QString()},
        {QStringLiteral("/a/t.txt"), QStringLiteral("rel"), cwd + QStringLiteral("/rel"),
         QString()},
        {QStringLiteral("/p/en/t.txt"), QStringLiteral("/p/fr"), QStringLiteral("/p/fr"),
         QString()},
        {QStringLiteral("/p/en/t.txt"), QStringLiteral("/p/en"), QStringLiteral("/p/en"),
         QStringLiteral("t.txt")},
        {QStringLiteral("/p/en/t.txt"), QStringLiteral("/p/fr/../en/"), QStringLiteral("/p/en"),
         QStringLiteral("t.txt")},
        {QStringLiteral("rel/t.txt"), cwd + QStringLiteral("/rel"), cwd + QStringLiteral("/rel"),
         QStringLiteral("t.txt")},
        {QStringLiteral("C:\\data\\t.txt"), QStringLiteral("/srv/x"), QStringLiteral("/srv/x"),
         QString()},
    };
    for (const Case& c : cases) {
        const TOpenDialog::Start start = TOpenDialog::StartFor(c.fileName, c.initialDir);
        // Cleaned before the comparison, so the start folder may still carry ".." or a trailing
        // slash.
        EXPECT_EQ(QDir::cleanPath(start.folder), c.folder)
            << c.fileName.toStdString() << " in " << c.initialDir.toStdString();
        EXPECT_EQ(start.name, c.name)
            << c.fileName.toStdString() << " in " << c.initialDir.toStdString();
    }
}

// The form owns the dialogs that the tests create with new, so no test deletes them.
class RealDialog : public ::testing::Test {
protected:
    TForm form_{nullptr};
    TempDir dir_;
};

TEST_F(RealDialog, Open_AcceptsATypedNameOfAMissingFile) {
    auto* dialog = new TOpenDialog(&form_);
    dialog->SetName(QStringLiteral("OpenDialog1"));
    dialog->SetTitle(QStringLiteral("Open Resource File"));
    dialog->SetFilter(QStringLiteral("TXT Files|*.txt"));
    dialog->SetFileName(QStringLiteral("C:\\Brackwater\\data\\skilldesctable.txt"));
    // Nothing creates this file; an open dialog still has to accept its name.
    const QString missing = QString::fromStdString((dir_ / "missing.txt").string());
    QString offered;
    // Set up before Execute, which does not return until the modal dialog is closed. The captured
    // variables must therefore live until Execute is back.
    WhenModalShows<QFileDialog>([&](QFileDialog* d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("OpenDialog1"));
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Open Resource File"));
        EXPECT_EQ(d->nameFilters(), QStringList{QStringLiteral("TXT Files (*.txt)")});
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptOpen);
        // The name set above starts with a drive letter, so the dialog falls back to the working
        // folder.
        EXPECT_EQ(d->directory().absolutePath(), QDir::currentPath());
        // Read before the typing replaces it, and checked once the dialog is closed.
        offered = NameField(d)->text();
        TypeNameAndPressEnter(d, missing, FocusCheck::Assert);
    });
    EXPECT_TRUE(dialog->Execute());
    EXPECT_EQ(offered, QStringLiteral("skilldesctable.txt"));
    EXPECT_EQ(dialog->FileName(), missing);
}

TEST_F(RealDialog, Open_StartsOnTheFileChosenLast) {
    auto* dialog = new TOpenDialog(&form_);
    testing_support::WriteBytes(dir_ / "chosen.txt", "A#1#");
    dialog->SetFileName(QString::fromStdString((dir_ / "chosen.txt").string()));
    WhenModalShows<QFileDialog>([&](QFileDialog* d) {
        EXPECT_EQ(d->directory().absolutePath(), QString::fromStdString(dir_.Path().string()));
        EXPECT_EQ(NameField(d)->text(), QStringLiteral("chosen.txt"));
        // Closes the dialog, or Execute would never return; rejecting makes it return false.
        d->reject();
    });
    EXPECT_FALSE(dialog->Execute());
}

TEST_F(RealDialog, Escape_CancelsAndKeepsFileName) {
    auto* dialog = new TSaveDialog(&form_);
    dialog->SetFileName(QStringLiteral("/nowhere/kept.txt"));
    // Escape goes to the name field, where a user would be typing, and has to cancel the dialog
    // from there.
    WhenModalShows<QFileDialog>(
        [](QFileDialog* d) { QTest::keyClick(NameField(d), Qt::Key_Escape); });
    EXPECT_FALSE(dialog->Execute());
    EXPECT_EQ(dialog->FileName(), QStringLiteral("/nowhere/kept.txt"));
}

TEST_F(RealDialog, Save_ReplacesWithoutAQuestionAndAddsNoExtension) {
    auto* dialog = new TSaveDialog(&form_);
    // Only "existing" is created, so the loop saves once over a file and once to a new name.
    testing_support::WriteBytes(dir_ / "existing", "old");
    for (const char* name : {"existing", "newname"}) {
        const QString path = QString::fromStdString((dir_ / name).string());
        WhenModalShows<QFileDialog>([&](QFileDialog* d) {
            EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
            // With no filter set, Qt may list nothing or its own entry for all files; both are
            // accepted.
            EXPECT_TRUE(d->nameFilters().isEmpty() ||
                        d->nameFilters() == QStringList{QFileDialog::tr("All Files (*)")});
            EXPECT_TRUE(d->defaultSuffix().isEmpty());
            TypeNameAndPressEnter(d, path, FocusCheck::Assert);
        });
        // An overwrite question would be a second modal box and Execute would
        // not come back.
        EXPECT_TRUE(dialog->Execute()) << name;
        // "newname" has no extension, so comparing the full path shows that none was added.
        EXPECT_EQ(dialog->FileName(), path);
    }
}

} // namespace
