/*
 * Turns shortcut words into Qt key sequences and ties each command to a QAction on the window of
 * its list's owner. A trigger from Qt runs through CallFromQt to Execute and on to OnExecute.
 * Action and list point at each other; SetActionList updates both sides, and both destructors
 * detach through it, so either may go first.
 */
#include "vcl/ActnList.h"

#include "vcl/Controls.h"

#include <QAction>
#include <QWidget>

#include <algorithm>

namespace vcl {

QKeySequence KeySequenceOf(TShortCut shortCut) {
    const int vk = shortCut & 0xFF;
    int key = 0;
    // Function keys are mapped by offset: 0x74 gives Key_F1 + 4, which is F5.
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        key = vk; // Qt::Key_A .. Key_Z and Key_0 .. Key_9 share the ASCII codes
    else if (vk >= 0x70 && vk <= 0x7B)
        key = Qt::Key_F1 + (vk - 0x70);
    if (key == 0)
        return {};
    int modifiers = 0;
    if (shortCut & scShift)
        modifiers |= Qt::SHIFT;
    if (shortCut & scCtrl)
        modifiers |= Qt::CTRL;
    if (shortCut & scAlt)
        modifiers |= Qt::ALT;
    return QKeySequence(key | modifiers);
}

TAction::TAction(TComponent* Owner) : TComponent(Owner), action_(new QAction) {
    QObject::connect(action_, &QAction::triggered, action_,
                     [this] { CallFromQt([this] { Execute(); }); });
}

TAction::~TAction() {
    // Detaching comes first because Remove still needs the QAction to take it off the window.
    SetActionList(nullptr);
    delete action_.data();
}

QObject* TAction::NamedObject() const {
    return action_;
}

void TAction::SetActionList(TActionList* list) {
    // Leaving the old list first means that setting the same list again moves the action to the
    // end instead of entering it twice.
    if (list_ != nullptr)
        list_->Remove(this);
    list_ = list;
    if (list_ != nullptr)
        list_->Insert(this);
}

QString TAction::Caption() const {
    return action_->text();
}
void TAction::SetCaption(const QString& caption) {
    action_->setText(caption);
}

void TAction::SetShortCut(TShortCut shortCut) {
    shortCut_ = shortCut;
    action_->setShortcut(KeySequenceOf(shortCut));
}

bool TAction::Execute() {
    if (!OnExecute)
        return false;
    OnExecute(this);
    return true;
}

TActionList::TActionList(TComponent* Owner) : TComponent(Owner) {}

TActionList::~TActionList() {
    // Each call removes the last entry through Remove, which is what ends the loop.
    while (!actions_.empty())
        actions_.back()->SetActionList(nullptr);
}

void TActionList::Insert(TAction* action) {
    actions_.push_back(action);
    // Shortcuts of a window belong to its top-level widget, so they work from
    // every control inside it.
    if (auto* owner = dynamic_cast<TControl*>(Owner()))
        owner->Widget()->window()->addAction(action->Action());
}

void TActionList::Remove(TAction* action) {
    actions_.erase(std::remove(actions_.begin(), actions_.end(), action), actions_.end());
    auto* owner = dynamic_cast<TControl*>(Owner());
    // Both pointers become null once Qt has deleted the object.
    if (owner != nullptr && owner->Widget() != nullptr && action->Action() != nullptr)
        owner->Widget()->window()->removeAction(action->Action());
}

} // namespace vcl
