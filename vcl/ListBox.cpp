#include "vcl/ListBox.h"

#include "text/Utf8.h"
#include "text/WidgetText.h"
#include "vcl/LineStore.h"

#include <QAbstractListModel>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QListView>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <utility>
#include <vector>

namespace vcl {

namespace {

constexpr int DefaultItemHeight = 13;

// A line longer than this is shown cut, with its full length: no one reads a
// megabyte in a list row, and laying it out would stall the window.
constexpr std::size_t MaxShownBytes = 64 * 1024;
static_assert(MaxShownBytes <= LineStore::MaxLineBytes);

// A tip shows at most this many lines of this many characters: a tip of a
// whole 64 KiB line would take seconds to lay out and cover the screen.
constexpr qsizetype TipLineChars = 80;
constexpr int TipLines = 12;
// A line longer than this is never measured whole to see whether it fits.
constexpr qsizetype MeasuredChars = 4096;

// What the view breaks a row's text at.
bool IsLineBreak(QChar c) {
    return c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// The width a row needs for `text`: the first line of it, then the style's
// text margins on both sides, and the frame of the focus.
int TextWidth(const QFontMetrics& metrics, const QString& text) {
    const auto lineEnd = std::find_if(text.begin(), text.end(), IsLineBreak);
    return metrics.horizontalAdvance(text.left(lineEnd - text.begin())) +
           4 * (metrics.averageCharWidth() / 2 + 1);
}

// The beginning of `text` in lines of at most TipLineChars characters,
// followed by an ellipsis when there is more.
QString Capped(const QString& text) {
    QString tip;
    qsizetype i = 0;
    for (int lines = 0; i < text.size() && lines < TipLines; ++lines) {
        qsizetype end = i;
        while (end < text.size() && end - i < TipLineChars && !IsLineBreak(text[end]))
            ++end;
        // A pair of surrogates stays whole.
        if (end < text.size() && end - i > 1 && text[end - 1].isHighSurrogate() &&
            !IsLineBreak(text[end]))
            --end;
        if (lines > 0)
            tip += u'\n';
        tip += QStringView(text).sliced(i, end - i);
        i = end;
        if (i < text.size() && IsLineBreak(text[i]))
            ++i;
    }
    if (i < text.size())
        tip += QChar(0x2026);
    return tip;
}

} // namespace

// The lines of a list box as the view sees them. A burst of lines (a Load
// appends a million) is told to the view once, when the burst is over or the
// list is next used: telling it of every line would take longer than storing
// them. A line added alone is shown at once.
class LineModel final : public QAbstractListModel {
public:
    const text::Encoding* encoding = &text::Encoding::Utf8();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : shown_;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= shown_ || role != Qt::DisplayRole)
            return {};
        return Text(index.row());
    }

    int Count() const { return static_cast<int>(store_.Size()); }

    // The encoding row `row` is shown in.
    const text::Encoding& EncodingOf(int row) const {
        return std::binary_search(systemRows_.begin(), systemRows_.end(), row)
                   ? text::Encoding::Utf8()
                   : *encoding;
    }
    QString Text(int row) const {
        QString text = EncodingOf(row).ToText(store_.Line(row));
        if (const std::size_t* full = Find(cut_, row)) // the cut note, our own text
            text += text::TextFromBytes(CutNote(*full));
        return text;
    }
    std::string Item(int row) const {
        std::string item(store_.Line(row));
        if (const std::size_t* full = Find(cut_, row))
            item += EncodingOf(row).FromText(text::TextFromBytes(CutNote(*full)));
        return item;
    }
    const std::string* Reason(int row) const { return Find(reasons_, row); }

    void Add(std::string_view bytes, std::string_view reason, bool systemText) {
        const int row = Count();
        if (systemText)
            systemRows_.push_back(row);
        if (bytes.size() > MaxShownBytes) {
            cut_.emplace_back(row, bytes.size());
            bytes = bytes.substr(0, text::CharStart(bytes, MaxShownBytes));
        }
        store_.Append(bytes);
        if (!reason.empty())
            reasons_.emplace_back(row, std::string(reason));
        if (publishPending_)
            return;
        Publish();
        publishPending_ = true;
        QMetaObject::invokeMethod(
            this, [this] { Publish(); }, Qt::QueuedConnection);
    }
    // Tells the view of the lines added since it was last told.
    void Publish() {
        publishPending_ = false;
        if (shown_ == Count())
            return;
        beginInsertRows(QModelIndex(), shown_, Count() - 1);
        shown_ = Count();
        endInsertRows();
    }
    void Clear() {
        beginResetModel();
        store_.Clear();
        cut_ = {};
        reasons_ = {};
        systemRows_ = {};
        shown_ = 0;
        endResetModel();
    }

private:
    static std::string CutNote(std::size_t fullLength) {
        return "\xE2\x80\xA6 (" + std::to_string(fullLength) + " bytes)";
    }
    // Rows are appended in order, so each side table is sorted by row.
    template <typename T>
    static const T* Find(const std::vector<std::pair<int, T>>& rows, int row) {
        const auto it = std::lower_bound(rows.begin(), rows.end(), row,
                                         [](const auto& entry, int r) { return entry.first < r; });
        return it != rows.end() && it->first == row ? &it->second : nullptr;
    }

    LineStore store_;
    int shown_ = 0; // rows the view has been told of
    bool publishPending_ = false;
    std::vector<std::pair<int, std::size_t>> cut_; // rows shown cut, with their full length
    std::vector<std::pair<int, std::string>> reasons_;
    // Rows in the system's text, whatever `encoding` is, in order.
    std::vector<int> systemRows_;
};

namespace {

// The view a TListBox owns. It moves its selection but never empties it: Qt's
// list would clear it on a click beside the items and toggle it off on
// Ctrl+click or Ctrl+Space on the selected item. Its tips come from the list
// box.
class ListView final : public QListView {
public:
    explicit ListView(const TListBox& owner) : owner_(owner) {}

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
            QListView::selectionCommand(index, event);
        if (event == nullptr || !selectionModel()->hasSelection())
            return command;
        if (!index.isValid() ||
            (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)))
            return QItemSelectionModel::NoUpdate;
        return command;
    }

    bool viewportEvent(QEvent* event) override {
        if (event->type() != QEvent::ToolTip)
            return QListView::viewportEvent(event);
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString tip = index.isValid() ? owner_.Hint(index.row()) : QString();
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        // As rich text made from plain text: a line that looks like markup
        // is shown as it is.
        QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(tip, Qt::WhiteSpacePre),
                           viewport(), visualRect(index));
        return true;
    }

private:
    const TListBox& owner_;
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
        auto* list = static_cast<QListView*>(watched);
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool firstMove = key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_Home;
        QAbstractItemModel* model = list->model();
        if (!firstMove || model->rowCount() == 0 || list->selectionModel()->hasSelection())
            return false;
        const int row = key == Qt::Key_Home ? 0 : std::max(list->currentIndex().row(), 0);
        list->selectionModel()->setCurrentIndex(model->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect);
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
    ListRows(QListView* list, const LineModel& lines, const int& itemHeight)
        : QStyledItemDelegate(list), list_(list), lines_(lines), itemHeight_(itemHeight) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        if (longest_ >= 0 && longest_ < lines_.Count()) {
            Widen(TextWidth(option.fontMetrics, lines_.Text(longest_)));
            longest_ = -1;
        }
        return {width_, std::max(itemHeight_, option.fontMetrics.height())};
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

    void Added(int row, std::size_t bytes) {
        if (bytes <= longestBytes_)
            return;
        longestBytes_ = bytes;
        longest_ = row;
    }
    void Cleared() {
        width_ = 0;
        longestBytes_ = 0;
        longest_ = -1;
    }

private:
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

    QListView* list_;
    const LineModel& lines_;
    const int& itemHeight_;
    mutable int width_ = 0;
    mutable int longest_ = -1;
    std::size_t longestBytes_ = 0;
    mutable bool relayoutPending_ = false;
};

TListBox::TListBox(TComponent* Owner)
    : TControl(Owner, new ListView(*this)), itemHeight_(DefaultItemHeight) {
    QListView* list = List();
    lines_ = new LineModel;
    lines_->setParent(list);
    list->setModel(lines_);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows of one height let the view skip measuring every item appended
    // (bench/README.md, "Figures behind the code").
    list->setUniformItemSizes(true);
    rows_ = new ListRows(list, *lines_, itemHeight_);
    list->setItemDelegate(rows_);
    list->setTextElideMode(Qt::ElideNone);
    list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->installEventFilter(new FirstKeySelects(list));
    QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, list, [this] {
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

TListBox::~TListBox() = default;

QListView* TListBox::List() const {
    return static_cast<QListView*>(Widget());
}

void TListBox::SetItemHeight(int pixels) {
    itemHeight_ = pixels;
    List()->doItemsLayout();
}

int TListBox::RowHeight() const {
    return std::max(itemHeight_, List()->fontMetrics().height());
}

int TListBox::Count() const {
    return lines_->Count();
}

std::string TListBox::Item(int index) const {
    return index >= 0 && index < Count() ? lines_->Item(index) : std::string();
}

QString TListBox::ItemText(int index) const {
    return index >= 0 && index < Count() ? lines_->Text(index) : QString();
}

QRect TListBox::ItemRect(int index) const {
    lines_->Publish();
    return List()->visualRect(lines_->index(index));
}

QString TListBox::Hint(int index) const {
    if (index < 0 || index >= Count())
        return {};
    QString tip;
    const QString text = lines_->Text(index);
    const bool oneLine = std::none_of(text.begin(), text.end(), IsLineBreak);
    if (!oneLine || text.size() > MeasuredChars ||
        TextWidth(List()->fontMetrics(), text) > List()->viewport()->width())
        tip = Capped(text);
    if (const std::string* reason = lines_->Reason(index))
        tip += (tip.isEmpty() ? QString() : QStringLiteral("\n\n")) + text::TextFromBytes(*reason);
    return tip;
}

void TListBox::AddItem(std::string_view bytes) {
    AddItem(bytes, {});
}

void TListBox::AddItem(std::string_view bytes, std::string_view toolTip) {
    Add(bytes, toolTip, false);
}

void TListBox::AddSystemTextItem(std::string_view bytes, std::string_view toolTip) {
    Add(bytes, toolTip, true);
}

void TListBox::Add(std::string_view bytes, std::string_view toolTip, bool systemText) {
    changingByCode_ = true;
    const int row = Count();
    lines_->Add(bytes, toolTip, systemText);
    rows_->Added(row, bytes.size());
    changingByCode_ = false;
}

void TListBox::Clear() {
    changingByCode_ = true;
    lines_->Clear();
    rows_->Cleared();
    lastSelected_ = -1;
    changingByCode_ = false;
}

void TListBox::MakeVisible(int index) {
    if (index < 0 || index >= Count())
        return;
    lines_->Publish();
    List()->scrollTo(lines_->index(index), QAbstractItemView::EnsureVisible);
    List()->horizontalScrollBar()->setValue(0);
}

void TListBox::SetEncoding(const text::Encoding& encoding) {
    if (lines_->encoding == &encoding)
        return;
    lines_->encoding = &encoding;
    static_cast<ListView*>(List())->ShowAnew();
}

const text::Encoding& TListBox::TextEncoding() const {
    return *lines_->encoding;
}

int TListBox::ItemIndex() const {
    // The selection, not the current row: a list can have a current row
    // without a selected item, and during a change the selection is updated
    // first.
    const QModelIndexList selected = List()->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TListBox::SetItemIndex(int index) {
    changingByCode_ = true;
    lines_->Publish();
    if (index >= 0 && index < Count())
        List()->selectionModel()->setCurrentIndex(lines_->index(index),
                                                  QItemSelectionModel::ClearAndSelect);
    else
        List()->clearSelection();
    lastSelected_ = ItemIndex();
    changingByCode_ = false;
}

} // namespace vcl
