#include "vcl/Controls.h"

#include "text/WidgetText.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextDocument>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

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

// Steps back from `cut` to the start of a UTF-8 sequence, so that a cut text
// ends in whole characters.
std::size_t CharStart(std::string_view bytes, std::size_t cut) {
    for (int i = 0; i < 3 && cut > 0 && cut < bytes.size() &&
                    (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80;
         ++i)
        --cut;
    return cut;
}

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
            return CharStart(bytes, std::min(start + MaxEditLineBytes, room));
        start = end + 1;
    }
    return bytes.size() <= MaxEditBytes ? bytes.size() : CharStart(bytes, MaxEditBytes);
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

// ---- TListBox ----

namespace {

constexpr int DefaultItemHeight = 13;

// A line longer than this is shown cut, with its full length: no one reads a
// megabyte in a list row, and laying it out would stall the window.
constexpr std::size_t MaxShownBytes = 64 * 1024;

// The list a TListBox owns. It shows its items in the table's encoding, and
// moves its selection but never empties it: Qt's list would clear it on a
// click beside the items and toggle it off on Ctrl+click or Ctrl+Space on the
// selected item.
class ListWidget : public QListWidget {
public:
    const text::Encoding* encoding = &text::Encoding::Utf8();
    // The view keeps no text: the next layout and paint show the items anew.
    // A Load changes the encoding right after appending, when a layout is
    // due anyway: this one joins it.
    void ShowAnew() {
        scheduleDelayedItemsLayout();
        viewport()->update();
    }

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override {
        const QItemSelectionModel::SelectionFlags command =
            QListWidget::selectionCommand(index, event);
        if (event == nullptr || !selectionModel()->hasSelection())
            return command;
        if (!index.isValid() ||
            (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)))
            return QItemSelectionModel::NoUpdate;
        return command;
    }
};

// A list item that keeps its line as bytes and makes the text only when the
// view asks for it. A QString in every item would take twice the bytes of the
// line, plus Qt's per-role storage: for a log of a million lines that is most
// of the program's memory.
class ByteItem : public QListWidgetItem {
public:
    explicit ByteItem(std::string_view bytes) {
        std::string cutNote;
        if (bytes.size() > MaxShownBytes) {
            const std::size_t cut = CharStart(bytes, MaxShownBytes);
            cutNote = "\xE2\x80\xA6 (" + std::to_string(bytes.size()) + " bytes)";
            bytes = bytes.substr(0, cut);
        }
        // Exactly sized and without a capacity field: this object exists once
        // per line.
        shown_ = static_cast<std::uint32_t>(bytes.size());
        size_ = static_cast<std::uint32_t>(bytes.size() + cutNote.size());
        bytes_ = std::make_unique_for_overwrite<char[]>(size_);
        std::copy(bytes.begin(), bytes.end(), bytes_.get());
        std::copy(cutNote.begin(), cutNote.end(), bytes_.get() + bytes.size());
    }

    QVariant data(int role) const override {
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            // Text set later through Qt's own API takes precedence.
            QVariant set = QListWidgetItem::data(role);
            if (set.isValid())
                return set;
            const auto* list = static_cast<const ListWidget*>(listWidget());
            const text::Encoding& encoding =
                list != nullptr ? *list->encoding : text::Encoding::Utf8();
            QString text = encoding.ToText({bytes_.get(), shown_});
            if (shown_ < size_) // the cut note, our own text
                text += text::TextFromBytes({bytes_.get() + shown_, size_ - shown_});
            return QVariant(text);
        }
        return QListWidgetItem::data(role);
    }

private:
    std::unique_ptr<char[]> bytes_;
    std::uint32_t shown_ = 0; // the line's bytes; after them, a cut note
    std::uint32_t size_ = 0;
};

// With nothing selected, Qt keeps a current row (the first, once the list
// has the focus) and moves away from it on the first arrow key, so Down would
// select the second item and Up or Home nothing at all. A list box selects
// the current item instead, as the user expects; the change is the user's and
// raises OnClick.
class FirstKeySelects : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* list = static_cast<QListWidget*>(watched);
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool firstMove = key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_Home;
        if (!firstMove || list->count() == 0 || !list->selectedItems().isEmpty())
            return false;
        const int row = key == Qt::Key_Home ? 0 : std::max(list->currentRow(), 0);
        list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        return true;
    }
};

} // namespace

// The size of every row: its height from the font, its width that of the
// widest line seen, so the horizontal scroll bar reaches the end of each.
// With rows of one size the view asks for the first row's size only; the
// widths are found without measuring every line: the longest line in bytes
// when the rows are laid out, and any wider one as soon as it is painted.
class ListRows : public QStyledItemDelegate {
public:
    ListRows(QListWidget* list, const int& itemHeight)
        : QStyledItemDelegate(list), list_(list), itemHeight_(itemHeight) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        if (longest_ != nullptr) {
            Widen(TextWidth(option.fontMetrics, longest_->text()));
            longest_ = nullptr;
        }
        return {width_, TListBox::RowHeightFor(option.font, itemHeight_)};
    }

    // Paint asks for the row's text here: a line wider than the rows widens
    // them, from the text already made for painting rather than a second one.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString& text = option->text;
        if (text.size() * qsizetype{option->fontMetrics.maxWidth()} > width_ &&
            Widen(TextWidth(option->fontMetrics, text)))
            Relayout();
    }

    void Added(const QListWidgetItem* item, std::size_t bytes) {
        if (bytes <= longestBytes_)
            return;
        longestBytes_ = bytes;
        longest_ = item;
    }
    void Cleared() {
        width_ = 0;
        longestBytes_ = 0;
        longest_ = nullptr;
    }

private:
    static int TextWidth(const QFontMetrics& metrics, const QString& text) {
        // A row shows the first line of its text; then the style's text
        // margins on both sides, and the frame of the focus.
        const qsizetype lineEnd = text.indexOf(u'\n');
        return metrics.horizontalAdvance(lineEnd < 0 ? text : text.left(lineEnd)) +
               4 * (metrics.averageCharWidth() / 2 + 1);
    }
    bool Widen(int width) const {
        if (width <= width_)
            return false;
        width_ = width;
        return true;
    }
    // Once, after the events in hand: a Load appends many lines at a time.
    void Relayout() const {
        if (relayoutPending_)
            return;
        relayoutPending_ = true;
        QMetaObject::invokeMethod(
            list_,
            [this] {
                relayoutPending_ = false;
                list_->doItemsLayout();
            },
            Qt::QueuedConnection);
    }

    QListWidget* list_;
    const int& itemHeight_;
    mutable int width_ = 0;
    mutable const QListWidgetItem* longest_ = nullptr;
    std::size_t longestBytes_ = 0;
    mutable bool relayoutPending_ = false;
};

int TListBox::RowHeightFor(const QFont& font, int itemHeight) {
    // Rows are laid out once per font: keep the last answer.
    static thread_local QFont lastFont;
    static thread_local int lastNeed = -1;
    if (lastNeed < 0 || font != lastFont) {
        const QFontMetrics metrics(font);
        // Stacked marks over capitals (Vietnamese) and deep descenders. The
        // view centres a line of ascent + descent in the row: what sticks out
        // of either needs room on both sides.
        const QRect ink = metrics.boundingRect(
            QString::fromUtf8("\xE1\xBB\xAE\xE1\xBB\x96\xE1\xBA\xAA\xC7\x96\xC3\x85gjpqy"
                              "\xE1\xBB\xB5"));
        const int over =
            std::max({0, -ink.top() - metrics.ascent(), ink.bottom() + 1 - metrics.descent()});
        lastNeed = metrics.height() + 2 * over + 2;
        lastFont = font;
    }
    return std::max(itemHeight, lastNeed);
}

TListBox::TListBox(TComponent* Owner)
    : TControl(Owner, new ListWidget), itemHeight_(DefaultItemHeight) {
    QListWidget* list = List();
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSortingEnabled(false);
    // Rows of one height let the view skip measuring every item: appending
    // 10,000 keys to a shown list takes milliseconds instead of ~100 ms.
    list->setUniformItemSizes(true);
    rows_ = new ListRows(list, itemHeight_);
    list->setItemDelegate(rows_);
    list->setTextElideMode(Qt::ElideNone);
    list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->installEventFilter(new FirstKeySelects(list));
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [this] {
        if (changingByCode_)
            return;
        const int selected = ItemIndex();
        if (selected < 0 && lastSelected_ >= 0 && lastSelected_ < Count()) {
            // Whatever way Qt found to empty it: the user cannot.
            SetItemIndex(lastSelected_);
            return;
        }
        lastSelected_ = selected;
        CallFromQt([this] {
            if (OnClick)
                OnClick(this);
        });
    });
}

QListWidget* TListBox::List() const {
    return static_cast<QListWidget*>(Widget());
}

void TListBox::SetItemHeight(int pixels) {
    itemHeight_ = pixels;
    List()->doItemsLayout();
}

int TListBox::Count() const {
    return List()->count();
}

std::string TListBox::Item(int index) const {
    const QListWidgetItem* item = List()->item(index);
    return item != nullptr ? TextEncoding().FromText(item->text()) : std::string();
}

int TListBox::RowHeight() const {
    return RowHeightFor(List()->font(), itemHeight_);
}

void TListBox::AddItem(std::string_view bytes) {
    AddItem(bytes, {});
}

void TListBox::AddItem(std::string_view bytes, std::string_view toolTip) {
    changingByCode_ = true;
    auto* item = new ByteItem(bytes);
    if (!toolTip.empty())
        item->setToolTip(text::TextFromBytes(toolTip));
    List()->addItem(item);
    rows_->Added(item, bytes.size());
    changingByCode_ = false;
}

void TListBox::Clear() {
    changingByCode_ = true;
    List()->clear();
    rows_->Cleared();
    lastSelected_ = -1;
    changingByCode_ = false;
}

void TListBox::SetEncoding(const text::Encoding& encoding) {
    auto* list = static_cast<ListWidget*>(List());
    if (list->encoding == &encoding)
        return;
    list->encoding = &encoding;
    list->ShowAnew();
}

const text::Encoding& TListBox::TextEncoding() const {
    return *static_cast<const ListWidget*>(List())->encoding;
}

int TListBox::ItemIndex() const {
    // The selection, not the current row: a list can have a current row
    // without a selected item, and during a change the selection is updated
    // first.
    const QList<QListWidgetItem*> selected = List()->selectedItems();
    return selected.isEmpty() ? -1 : List()->row(selected.first());
}

void TListBox::SetItemIndex(int index) {
    changingByCode_ = true;
    if (index >= 0 && index < Count())
        List()->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    else
        List()->clearSelection();
    lastSelected_ = ItemIndex();
    changingByCode_ = false;
}

} // namespace vcl
