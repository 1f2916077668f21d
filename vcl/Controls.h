#pragma once

#include "text/Encoding.h"
#include "vcl/Classes.h"

#include <QPointer>
#include <QString>

#include <optional>

#include <string>
#include <string_view>
#include <vector>

#include <QWidget>
class QLabel;
class QPushButton;
class QPlainTextEdit;

namespace vcl {

class TWinControl;

// A component that is one widget. Positions are in the parent's client area.
class TControl : public TComponent {
public:
    ~TControl() override;

    QWidget* Widget() const { return widget_; }
    TWinControl* Parent() const { return parent_; }
    // Once, while the form is built: a control never moves to another parent.
    void SetParent(TWinControl* parent);

    void SetBounds(int left, int top, int width, int height);
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;

    bool Enabled() const;
    void SetEnabled(bool enabled);

    // Position in the parent's Tab chain, 0 first; -1 (the default) keeps the
    // control out of it.
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int order);

protected:
    // Takes ownership of `widget`, which must have no parent yet.
    TControl(TComponent* Owner, QWidget* widget);
    QObject* NamedObject() const override;
    // After SetBounds has placed the widget.
    virtual void BoundsSet() {}

private:
    friend class TWinControl;
    QPointer<QWidget> widget_;
    TWinControl* parent_ = nullptr;
    int tabOrder_ = -1;
};

// A control that holds other controls in its client area.
class TWinControl : public TControl {
public:
    ~TWinControl() override;

    // Where child widgets go.
    virtual QWidget* ClientWidget() const = 0;
    const std::vector<TControl*>& Controls() const { return controls_; }
    // The control that comes first in the Tab chain and can take the focus.
    TControl* FirstTabStop() const;
    // The client area keeps exactly the extent of its children, so controls
    // never move or grow and a smaller window scrolls instead.
    virtual void ChildGeometryChanged();

protected:
    using TControl::TControl;

private:
    friend class TControl;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    void RebuildTabChain();

    std::vector<TControl*> controls_;
};

// A caption. It grows to show its whole text in the font it is given, from
// its stored top-left corner; it never shrinks below its stored size.
class TLabel : public TControl {
public:
    explicit TLabel(TComponent* Owner);
    QLabel* Label() const;
    void SetCaption(const QString& caption);

protected:
    void BoundsSet() override;

private:
    void Fit();

    QSize stored_;
};

// A push button. A focused button is pressed by Space and by Return (or
// Enter); it is never a default or cancel button.
class TButton : public TControl {
public:
    explicit TButton(TComponent* Owner);
    QPushButton* Button() const;
    // "&" marks the access key, as on every button.
    void SetCaption(const QString& caption);

    TNotifyEvent OnClick;
};

// A plain multi-line editor with word wrap, no scroll bars, Tab moving the
// focus and Enter inserting a line break.
//
// Text layout grows with the square of the length of a line that has no
// place to break, and with the size of the whole text: a value beyond
// either limit below is shown cut, read-only, with a note saying so, so that
// showing any value stays well under a second.
class TMemo : public TControl {
public:
    // The largest text the memo edits, and its longest line, in bytes. And
    // its most lines: the editor's cost and memory go by lines as much as by
    // bytes (bench/README.md, "Figures behind the code"), and this many show
    // within a fraction of a second.
    static constexpr std::size_t MaxEditBytes = 4 << 20;
    static constexpr std::size_t MaxEditLineBytes = 16 << 10;
    static constexpr std::size_t MaxEditLines = 40'000;

    explicit TMemo(TComponent* Owner);
    QPlainTextEdit* Editor() const;

    // The whole text as bytes, line breaks as LF.
    // With firstUnwritable, also the first character the encoding cannot
    // write, in the same pass.
    std::string Text(std::optional<char32_t>* firstUnwritable = nullptr) const;
    // The whole text as an edit of `shownFrom`, the bytes last set: what the
    // user left as it was keeps those bytes (see Encoding::FromEditedText).
    text::Encoding::Written TextAsEditOf(std::string_view shownFrom) const;
    // Shows `bytes`; a text beyond the limits shows its beginning, read-only.
    void SetText(std::string_view bytes);
    // True while the memo shows only the beginning of the text last set:
    // Text() is then not that text.
    bool Cut() const { return cut_; }
    // The note shown under a cut text; empty while the whole text is shown.
    QString Note() const;

    // How bytes become text from the next SetText on; UTF-8 at first.
    void SetEncoding(const text::Encoding& encoding) { encoding_ = &encoding; }
    const text::Encoding& TextEncoding() const { return *encoding_; }

private:
    // How many bytes of `bytes` the memo shows: all of them within the
    // limits, else the beginning up to the first limit it passes, cut
    // between characters.
    static std::size_t ShownBytes(std::string_view bytes);

    bool cut_ = false;
    const text::Encoding* encoding_ = &text::Encoding::Utf8();
};

} // namespace vcl
