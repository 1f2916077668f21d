#include "vcl/Controls.h"

#include "vcl/Text.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextDocument>

#include <algorithm>
#include <cstdint>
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
    if (parent == parent_)
        return;
    if (parent_ != nullptr)
        parent_->RemoveControl(this);
    parent_ = parent;
    if (parent_ != nullptr) {
        const QRect keep = widget_->geometry();
        widget_->setParent(parent_->ClientWidget());
        widget_->setGeometry(keep);
        widget_->show();
        parent_->InsertControl(this);
    } else {
        widget_->setParent(nullptr);
    }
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
QString TLabel::Caption() const {
    return Label()->text();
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

TButton::TButton(TComponent* Owner) : TControl(Owner, new QPushButton) {
    // Neither a default nor a cancel button: Enter and Esc press nothing.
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
QString TButton::Caption() const {
    return Button()->text();
}
void TButton::SetCaption(const QString& caption) {
    Button()->setText(caption);
}

// ---- TMemo ----

TMemo::TMemo(TComponent* Owner) : TControl(Owner, new QPlainTextEdit) {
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

std::string TMemo::Text() const {
    // toPlainText() would rewrite CR, U+00A0 and the separators; the raw text
    // keeps every character the conversion put in.
    return encoding_->FromText(TextOfMemo(Editor()->document()->toRawText()));
}

void TMemo::SetText(std::string_view bytes) {
    Editor()->setPlainText(encoding_->ToText(bytes));
}

std::optional<char32_t> TMemo::Unwritable() const {
    return encoding_->FirstUnwritable(TextOfMemo(Editor()->document()->toRawText()));
}

// ---- TListBox ----

namespace {

// Every row the same height, whatever the font asks for.
class FixedRowDelegate : public QStyledItemDelegate {
public:
    FixedRowDelegate(QObject* parent, const int& height)
        : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }

private:
    const int& height_;
};

constexpr int DefaultItemHeight = 13;

// A line longer than this is shown cut, with its full length: no one reads a
// megabyte in a list row, and laying it out would stall the window.
constexpr std::size_t MaxShownBytes = 64 * 1024;

// The list a TListBox owns: the encoding its items are shown in.
class EncodedList : public QListWidget {
public:
    const Encoding* encoding = &Encoding::Utf8();
    // The view keeps no text: the next layout and paint show the items anew.
    // A Load changes the encoding right after appending, when a layout is
    // due anyway: this one joins it.
    void ShowAnew() {
        scheduleDelayedItemsLayout();
        viewport()->update();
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
            std::size_t cut = MaxShownBytes;
            while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
                --cut; // not inside a UTF-8 sequence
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
            const auto* list = static_cast<const EncodedList*>(listWidget());
            const Encoding& encoding = list != nullptr ? *list->encoding : Encoding::Utf8();
            QString text = encoding.ToText({bytes_.get(), shown_});
            if (shown_ < size_) // the cut note, our own text
                text += TextFromBytes({bytes_.get() + shown_, size_ - shown_});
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

TListBox::TListBox(TComponent* Owner)
    : TControl(Owner, new EncodedList), itemHeight_(DefaultItemHeight) {
    QListWidget* list = List();
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSortingEnabled(false);
    // Rows of one height let the view skip measuring every item: appending
    // 10,000 keys to a shown list takes milliseconds instead of ~100 ms.
    list->setUniformItemSizes(true);
    list->setItemDelegate(new FixedRowDelegate(list, itemHeight_));
    list->installEventFilter(new FirstKeySelects(list));
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [this] {
        if (changingByCode_)
            return;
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

void TListBox::AddItem(std::string_view bytes) {
    changingByCode_ = true;
    List()->addItem(new ByteItem(bytes));
    changingByCode_ = false;
}

void TListBox::Clear() {
    changingByCode_ = true;
    List()->clear();
    changingByCode_ = false;
}

void TListBox::SetEncoding(const Encoding& encoding) {
    auto* list = static_cast<EncodedList*>(List());
    if (list->encoding == &encoding)
        return;
    list->encoding = &encoding;
    list->ShowAnew();
}

const Encoding& TListBox::TextEncoding() const {
    return *static_cast<const EncodedList*>(List())->encoding;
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
    changingByCode_ = false;
}

} // namespace vcl
