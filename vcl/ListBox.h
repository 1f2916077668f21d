#pragma once

#include "text/Encoding.h"
#include "vcl/Controls.h"

#include <QRect>
#include <QString>

#include <string>
#include <string_view>

class QListView;

namespace vcl {

class ListRows;
class LineModel;

// A single-selection, unsorted list of byte strings in rows of one height:
// ItemHeight pixels, or the font's height if more. OnClick runs after every
// change of the selection that the user makes with the mouse or the
// keyboard, never for changes made by code. Once an item is selected the
// user can move the selection but not empty it (a click beside the items,
// Ctrl+click or Ctrl+Space on the selected item change nothing); only code
// empties it. A line wider than the list is reached with the horizontal
// scroll bar, and shows whole (up to a length) in its pointer's tip.
//
// The lines are kept as bytes, compactly, and become text only when shown:
// a log of a million lines costs little more than their bytes.
class TListBox : public TControl {
public:
    explicit TListBox(TComponent* Owner);
    ~TListBox() override;
    QListView* List() const;

    // The stored height; RowHeight() is the one the rows have.
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int pixels);
    int RowHeight() const;

    int Count() const;
    std::string Item(int index) const;
    // The text row `index` shows.
    QString ItemText(int index) const;
    // Where row `index` is, in the list's viewport.
    QRect ItemRect(int index) const;
    // The pointer's tip over row `index`, as plain text: the line itself when
    // it does not fit in the list (its beginning, for a long one), then the
    // reason it was added with; empty when there is neither.
    QString Hint(int index) const;

    // Appends a line. One longer than 64 KiB shows its first 64 KiB and its
    // full length; the list is for reading, not for keeping data.
    void AddItem(std::string_view bytes);
    // Appends a line whose pointer tip tells more: why a file failed.
    void AddItem(std::string_view bytes, std::string_view toolTip);
    // Appends a line in the system's text (UTF-8, as Qt takes file names and
    // the system's messages on this platform), shown so whatever the list's
    // encoding: a line of the program's own that names a file.
    void AddSystemTextItem(std::string_view bytes, std::string_view toolTip = {});
    void Clear();

    // Scrolls as little as brings row `index` into view, and back to the
    // start of the lines, where a message says what matters.
    void MakeVisible(int index);

    // How every item's bytes are shown, those already in the list included;
    // UTF-8 at first.
    void SetEncoding(const text::Encoding& encoding);
    const text::Encoding& TextEncoding() const;

    // Position of the selected item, or -1.
    int ItemIndex() const;
    // Selects the item at `index` (-1: none) without raising OnClick.
    void SetItemIndex(int index);

    TNotifyEvent OnClick;

private:
    void Add(std::string_view bytes, std::string_view toolTip, bool systemText);

    int itemHeight_;
    // Set while code changes the items or the selection.
    bool changingByCode_ = false;
    // The selected row the user last chose, kept should a change empty it.
    int lastSelected_ = -1;
    LineModel* lines_;
    ListRows* rows_;
};

} // namespace vcl
