#include "vcl/Controls.h"

#include "text/Utf8.h"
#include "text/WidgetText.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

#include <algorithm>
#include <cstring>
#include <functional>

namespace vcl {

// ---- TControl ----

TControl::TControl(TComponent* Owner, QWidget* widget) : TComponent(Owner), widget_(widget) {}

TControl::~TControl() {
    DestroyComponents();
    if (parent_ != nullptr)
        parent_->RemoveControl(this);
    delete widget_.data();
}

QObject* TControl::NamedObject() const {
    return widget_;
}

void TControl::SetParent(TWinControl* parent) {
    parent_ = parent;
    const QRect keep = widget_->geometry();
    widget_->setParent(parent_->ClientWidget());
    widget_->setGeometry(keep);
    widget_->show();
    parent_->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    widget_->setGeometry(left, top, width, height);
    BoundsSet();
    if (parent_ != nullptr)
        parent_->ChildGeometryChanged();
}

int TControl::Left() const {
    return widget_->x();
}
int TControl::Top() const {
    return widget_->y();
}
int TControl::Width() const {
    return widget_->width();
}
int TControl::Height() const {
    return widget_->height();
}

bool TControl::Enabled() const {
    return widget_->isEnabled();
}
void TControl::SetEnabled(bool enabled) {
    widget_->setEnabled(enabled);
}

void TControl::SetTabOrder(int order) {
    tabOrder_ = order;
    if (parent_ != nullptr)
        parent_->RebuildTabChain();
}

// ---- TWinControl ----

TWinControl::~TWinControl() {
    DestroyComponents();
    // Controls owned elsewhere outlive their parent here.
    for (TControl* c : controls_)
        c->parent_ = nullptr;
}

void TWinControl::InsertControl(TControl* control) {
    controls_.push_back(control);
    ChildGeometryChanged();
    RebuildTabChain();
}

void TWinControl::RemoveControl(TControl* control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
}

void TWinControl::ChildGeometryChanged() {
    int right = 0, bottom = 0;
    for (const TControl* c : controls_) {
        right = std::max(right, c->Left() + c->Width());
        bottom = std::max(bottom, c->Top() + c->Height());
    }
    ClientWidget()->setFixedSize(right, bottom);
}

namespace {

std::vector<TControl*> TabChain(const std::vector<TControl*>& controls) {
    std::vector<TControl*> chain;
    for (TControl* c : controls) {
        if (c->TabOrder() >= 0)
            chain.push_back(c);
    }
    std::stable_sort(chain.begin(), chain.end(), [](const TControl* a, const TControl* b) {
        return a->TabOrder() < b->TabOrder();
    });
    return chain;
}

} // namespace

void TWinControl::RebuildTabChain() {
    const std::vector<TControl*> chain = TabChain(controls_);
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1]->Widget(), chain[i]->Widget());
}

TControl* TWinControl::FirstTabStop() const {
    for (TControl* c : TabChain(controls_)) {
        if (c->Widget()->isEnabled() && c->Widget()->focusPolicy() & Qt::TabFocus)
            return c;
    }
    return nullptr;
}

// ---- TLabel ----

namespace {

// Refits a label whenever its font changes: a form's font reaches the label
// only after the label was placed.
class AutoSizeLabel : public QLabel {
public:
    std::function<void()> fontChanged;

protected:
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange && fontChanged)
            fontChanged();
    }
};

} // namespace

TLabel::TLabel(TComponent* Owner) : TControl(Owner, new AutoSizeLabel) {
    Label()->setTextFormat(Qt::PlainText);
    static_cast<AutoSizeLabel*>(Label())->fontChanged = [this] { Fit(); };
}

QLabel* TLabel::Label() const {
    return static_cast<QLabel*>(Widget());
}

void TLabel::SetCaption(const QString& caption) {
    Label()->setText(caption);
    Fit();
}

void TLabel::BoundsSet() {
    stored_ = Widget()->size();
    Fit();
}

void TLabel::Fit() {
    if (stored_.isEmpty())
        return;
    const QSize fitted = stored_.expandedTo(Label()->sizeHint());
    if (fitted != Widget()->size()) {
        Widget()->resize(fitted);
        if (Parent() != nullptr)
            Parent()->ChildGeometryChanged();
    }
}

// ---- TButton ----

namespace {

// Qt's push button takes Return only as the default button of a dialog; ours
// is pressed by Return (or Enter) whenever it has the focus, as by Space.
class PushButton : public QPushButton {
protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            event->accept();
            if (!event->isAutoRepeat())
                click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

} // namespace

TButton::TButton(TComponent* Owner) : TControl(Owner, new PushButton) {
    // Neither a default nor a cancel button: Return elsewhere in the window
    // and Esc press nothing.
    Button()->setAutoDefault(false);
    Button()->setDefault(false);
    QObject::connect(Button(), &QPushButton::clicked, Button(), [this] {
        CallFromQt([this] {
            if (OnClick)
                OnClick(this);
        });
    });
}

QPushButton* TButton::Button() const {
    return static_cast<QPushButton*>(Widget());
}
void TButton::SetCaption(const QString& caption) {
    Button()->setText(caption);
}

// ---- TMemo ----

namespace {

// The editor with room for a note under its text, shown while the text is cut.
class MemoEdit : public QPlainTextEdit {
public:
    MemoEdit() : note_(new QLabel(this)) {
        note_->setObjectName(QStringLiteral("CutNote"));
        note_->setTextFormat(Qt::PlainText);
        note_->setWordWrap(true);
        note_->setMargin(2);
        note_->setAutoFillBackground(true);
        note_->setBackgroundRole(QPalette::ToolTipBase);
        note_->setForegroundRole(QPalette::ToolTipText);
        // Readable on a disabled memo as well.
        QPalette palette = note_->palette();
        for (QPalette::ColorRole role : {QPalette::ToolTipBase, QPalette::ToolTipText})
            palette.setColor(QPalette::Disabled, role, palette.color(QPalette::Active, role));
        note_->setPalette(palette);
        note_->hide();
    }

    QString Note() const { return note_->text(); }
    void SetNote(const QString& note) {
        // Every selection sets the note, nearly always to none: laying the
        // memo out again for nothing would cost each selection.
        if (note == note_->text())
            return;
        note_->setText(note);
        note_->setVisible(!note.isEmpty());
        Place();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QPlainTextEdit::resizeEvent(event);
        Place();
    }
    void changeEvent(QEvent* event) override {
        QPlainTextEdit::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            Place();
    }

private:
    // The note takes the bottom of the memo; the text keeps the rest.
    void Place() {
        if (note_->text().isEmpty()) {
            setViewportMargins(0, 0, 0, 0);
            return;
        }
        const QRect area = contentsRect();
        const int height = std::min(note_->heightForWidth(area.width()), area.height() / 2);
        setViewportMargins(0, 0, 0, height);
        note_->setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
    }

    QLabel* note_;
};

QString Bytes(std::size_t n) {
    return QLocale(QLocale::English).toString(static_cast<qulonglong>(n));
}

} // namespace

TMemo::TMemo(TComponent* Owner) : TControl(Owner, new MemoEdit) {
    QPlainTextEdit* e = Editor();
    e->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    e->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    e->setTabChangesFocus(true);
}

QPlainTextEdit* TMemo::Editor() const {
    return static_cast<QPlainTextEdit*>(Widget());
}

std::string TMemo::Text(std::optional<char32_t>* firstUnwritable) const {
    // toPlainText() would rewrite CR, U+00A0 and the separators; the raw text
    // keeps every character the conversion put in.
    return encoding_->FromText(text::TextOfMemo(Editor()->document()->toRawText()),
                               firstUnwritable);
}

text::Encoding::Written TMemo::TextAsEditOf(std::string_view shownFrom) const {
    return encoding_->FromEditedText(text::TextOfMemo(Editor()->document()->toRawText()),
                                     shownFrom);
}

std::size_t TMemo::ShownBytes(std::string_view bytes) {
    // Only the part that can be shown is looked at: a 100 MB value costs no
    // more than one of MaxEditBytes.
    const std::size_t room = std::min(bytes.size(), MaxEditBytes);
    std::size_t lines = 0;
    for (std::size_t start = 0; start < room;) {
        // The line that starts here is one too many: up to its start.
        if (++lines > MaxEditLines)
            return start;
        const void* lf = std::memchr(bytes.data() + start, '\n', bytes.size() - start);
        const std::size_t end =
            lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data())
                          : bytes.size();
        if (end - start > MaxEditLineBytes)
            return text::CharStart(bytes, std::min(start + MaxEditLineBytes, room));
        start = end + 1;
    }
    return bytes.size() <= MaxEditBytes ? bytes.size() : text::CharStart(bytes, MaxEditBytes);
}

void TMemo::SetText(std::string_view bytes) {
    auto* editor = static_cast<MemoEdit*>(Editor());
    const std::size_t shown = ShownBytes(bytes);
    cut_ = shown < bytes.size();
    editor->setReadOnly(cut_);
    if (cut_) {
        // Read-only, but the caret still moves through what is shown.
        editor->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        editor->SetNote(QStringLiteral("Too large to edit here, shown read-only: the first %1 of "
                                       "%2 bytes. The memo edits up to %3 bytes, in up to %4 "
                                       "lines of up to %5 bytes.")
                            .arg(Bytes(shown), Bytes(bytes.size()), Bytes(MaxEditBytes),
                                 Bytes(MaxEditLines), Bytes(MaxEditLineBytes)));
    } else {
        editor->SetNote(QString());
    }
    editor->setPlainText(encoding_->ToText(bytes.substr(0, shown)));
}

QString TMemo::Note() const {
    return static_cast<const MemoEdit*>(Editor())->Note();
}

} // namespace vcl
