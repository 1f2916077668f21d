#pragma once

#include "vcl/Classes.h"

#include <QKeySequence>
#include <QPointer>
#include <QString>

#include <vector>

#include <QAction>

namespace vcl {

class TActionList;

// A shortcut as forms store it: the virtual key code in the low byte, plus
// scShift, scCtrl and scAlt. Keys A-Z and 0-9 have their ASCII codes.
using TShortCut = int;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

// The key sequence of a shortcut word; empty for none and for keys other than
// letters, digits and F1-F12.
QKeySequence KeySequenceOf(TShortCut shortCut);

// A command with a caption and a shortcut. The shortcut works while the
// window of the action list is active, whichever control has the focus, and
// before that control sees the key.
class TAction : public TComponent {
public:
    explicit TAction(TComponent* Owner);
    ~TAction() override;

    QAction* Action() const { return action_; }

    void SetActionList(TActionList* list);
    TActionList* ActionList() const { return list_; }

    QString Caption() const;
    void SetCaption(const QString& caption);
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut shortCut);

    // Runs OnExecute with this action as Sender; false when there is none.
    bool Execute();

    TNotifyEvent OnExecute;

protected:
    QObject* NamedObject() const override;

private:
    QPointer<QAction> action_;
    TActionList* list_ = nullptr;
    TShortCut shortCut_ = scNone;
};

class TActionList : public TComponent {
public:
    explicit TActionList(TComponent* Owner);
    ~TActionList() override;

private:
    friend class TAction;
    void Insert(TAction* action);
    void Remove(TAction* action);

    std::vector<TAction*> actions_;
};

} // namespace vcl
