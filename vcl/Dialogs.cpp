#include "vcl/Dialogs.h"

#include "vcl/Controls.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>

namespace vcl {

TOpenDialog::TOpenDialog(TComponent* Owner) : TOpenDialog(Owner, Kind::Open) {}

TOpenDialog::TOpenDialog(TComponent* Owner, Kind kind) : TComponent(Owner), kind_(kind) {}

TOpenDialog::~TOpenDialog() = default;

void TOpenDialog::AnswerNextWith(const QString& fileName) {
    answers_.emplace_back(fileName);
}
void TOpenDialog::CancelNext() {
    answers_.emplace_back(std::nullopt);
}

QStringList TOpenDialog::NameFilters(const QString& filter) {
    QStringList result;
    const QStringList parts = filter.split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& p : patterns)
            p = p.trimmed();
        result << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(u' '));
    }
    return result;
}

TOpenDialog::Start TOpenDialog::StartFor(const QString& fileName, const QString& initialDir) {
    static const QRegularExpression foreign(QStringLiteral(R"(^([A-Za-z]:|\\\\))"));
    Start start{QDir::currentPath(), QString()};
    if (foreign.match(fileName).hasMatch()) {
        const qsizetype cut = fileName.lastIndexOf(QRegularExpression(QStringLiteral(R"([\\/])")));
        start.name = fileName.mid(cut + 1);
    } else if (!fileName.isEmpty()) {
        const QFileInfo info(QDir::current(), fileName);
        start = {info.absolutePath(), info.fileName()};
    }
    if (!initialDir.isEmpty()) {
        const QString folder = QFileInfo(QDir::current(), initialDir).absoluteFilePath();
        // A name chosen in another folder would be taken for one in this
        // folder, and Return would write to a file never chosen.
        if (QDir::cleanPath(folder) != QDir::cleanPath(start.folder))
            start.name.clear();
        start.folder = folder;
    }
    return start;
}

QWidget* TOpenDialog::OwnerWindow() const {
    for (TComponent* c = Owner(); c != nullptr; c = c->Owner()) {
        if (auto* control = dynamic_cast<TControl*>(c); control != nullptr && control->Widget())
            return control->Widget()->window();
    }
    return nullptr;
}

bool TOpenDialog::Execute() {
    if (!answers_.empty()) {
        const std::optional<QString> answer = answers_.front();
        answers_.pop_front();
        if (!answer)
            return false;
        fileName_ = *answer;
        return true;
    }

    QFileDialog dialog(OwnerWindow());
    dialog.setObjectName(Name());
    // Qt's own dialog on every desktop: a native one (GTK's) keeps a list of
    // recent files in the user's home, and the program keeps no state.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (!title_.isEmpty())
        dialog.setWindowTitle(title_);
    dialog.setAcceptMode(kind_ == Kind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile: a typed name of a missing file is accepted, also for opening.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (kind_ == Kind::Save)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!filter_.isEmpty())
        dialog.setNameFilters(NameFilters(filter_));
    const Start start = StartFor(fileName_, initialDir_);
    dialog.setDirectory(start.folder);
    if (!start.name.isEmpty()) {
        dialog.selectFile(start.name);
        // Qt's own dialog leaves its name field empty when the file is not
        // (yet) listed; put the name there so the user sees what is offered.
        if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            edit != nullptr && edit->text().isEmpty())
            edit->setText(start.name);
    }

    const int result = dialog.exec();
    const QStringList chosen = dialog.selectedFiles();
    if (result != QDialog::Accepted || chosen.isEmpty())
        return false;
    fileName_ = chosen.first();
    return true;
}

TSaveDialog::TSaveDialog(TComponent* Owner) : TOpenDialog(Owner, Kind::Save) {}

} // namespace vcl
