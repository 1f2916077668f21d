#pragma once

#include "vcl/Classes.h"

#include <QPointer>
#include <QString>

#include <vector>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace vcl {

class TAction;

// One entry of a menu: a command, a separator (caption "-"), or, on the menu
// bar, a drop-down that holds other items. An item bound to an action shows
// the action's caption and shortcut and executes it when chosen; the form's
// items all run actions. Captions, actions and shortcuts are set while the
// form is built and shown from when the form takes the menu (TForm::SetMenu).
class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* Owner);
    ~TMenuItem() override;

    // The entry in its menu; for a drop-down, the action that opens it.
    QAction* MenuAction() const;
    // The drop-down of an item that holds items, else nullptr.
    QMenu* Menu() const { return menu_; }

    // The bound action's caption, if any.
    QString Caption() const;
    void SetCaption(const QString& caption) { caption_ = caption; }
    TAction* Action() const { return action_; }
    void SetAction(TAction* action) { action_ = action; }

    // Appends an item to this item's drop-down (only items on the menu bar
    // are meant to have one).
    void Add(TMenuItem* item);

protected:
    QObject* NamedObject() const override;

private:
    friend class TMainMenu;
    void EnsureMenu();
    void BecomeDropDown(QMenuBar* bar);
    // Shows `shown` (the caption, with its access key) and, for a drop-down,
    // the captions of its items.
    void ShowCaption(const QString& shown);
    void Click();

    QPointer<QAction> entry_;
    QPointer<QMenu> menu_;
    TMenuItem* parentItem_ = nullptr;
    class TMainMenu* mainMenu_ = nullptr;
    std::vector<TMenuItem*> items_;
    QString caption_;
    TAction* action_ = nullptr;
};

class TMainMenu : public TComponent {
public:
    explicit TMainMenu(TComponent* Owner);
    ~TMainMenu() override;

    QMenuBar* Bar() const { return bar_; }
    // Appends a drop-down to the menu bar.
    void Add(TMenuItem* item);
    // Shows every item's caption, the items of a drop-down with the access
    // keys WithAccessKeys gives them, and their actions' shortcuts. Once, when
    // the form takes the menu: captions never change after the form is built.
    void ShowCaptions();

protected:
    QObject* NamedObject() const override;

private:
    friend class TMenuItem;
    QPointer<QMenuBar> bar_;
    std::vector<TMenuItem*> items_;
};

// Gives every caption without an access key one letter or digit that no
// other caption of the same menu uses, preferring the first letters of words.
// "-" (a separator) and captions that have a key stay as they are.
std::vector<QString> WithAccessKeys(const std::vector<QString>& captions);

} // namespace vcl
