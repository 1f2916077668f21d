#pragma once

#include "vcl/Classes.h"

#include <QString>

#include <deque>
#include <optional>

class QWidget;

namespace vcl {

// The file dialog for choosing a file to open. Execute() shows it modally over
// the owner's window; FileName keeps the name chosen last and is where the
// next Execute() starts. A typed name of a file that does not exist is
// accepted: whoever opens it reports the failure.
class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* Owner);
    ~TOpenDialog() override;

    // True when the user chose a file (FileName then holds its path), false
    // when the dialog was cancelled or closed.
    bool Execute();

    QString FileName() const { return fileName_; }
    void SetFileName(const QString& fileName) { fileName_ = fileName; }
    // Pairs of description and patterns, "|"-separated:
    // "Text files|*.txt;*.text|All files|*". Empty lists all files.
    void SetFilter(const QString& filter) { filter_ = filter; }
    // Empty: the platform's own title.
    void SetTitle(const QString& title) { title_ = title; }
    // The folder Execute() starts in; empty: FileName's folder, or the
    // working folder while there is no FileName. FileName's name is offered
    // only where it is FileName's own folder.
    QString InitialDir() const { return initialDir_; }
    void SetInitialDir(const QString& folder) { initialDir_ = folder; }

    // For tests: the next Execute() gives this answer at once instead of
    // showing the dialog. Answers queue up, one per Execute().
    void AnswerNextWith(const QString& fileName);
    void CancelNext();
    bool HasPendingAnswer() const { return !answers_.empty(); }

    // Qt's name filters for a filter of this form.
    static QStringList NameFilters(const QString& filter);
    // The folder and the name the dialog starts with for this FileName and
    // InitialDir. A name in another platform's form ("C:\dir\name.txt",
    // "\\server\share\x") offers its last part in the working folder.
    // An InitialDir other than FileName's folder offers no name.
    struct Start {
        QString folder;
        QString name;
    };
    static Start StartFor(const QString& fileName, const QString& initialDir = QString());

protected:
    enum class Kind { Open, Save };
    TOpenDialog(TComponent* Owner, Kind kind);

private:
    QWidget* OwnerWindow() const;

    Kind kind_;
    QString fileName_;
    QString filter_;
    QString title_;
    QString initialDir_;
    std::deque<std::optional<QString>> answers_;
};

// The file dialog for choosing where to save. It adds no extension to a typed
// name and replaces an existing file without asking.
class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(TComponent* Owner);
};

} // namespace vcl
