/*
 * Builds a menu bar from a tree of items backed by Qt actions and menus, and gives access keys to
 * captions that have none. An item starts as a plain action and turns into a menu when it gets its
 * first child or goes into the bar. Captions reach Qt only when ShowCaptions walks down the
 * finished tree, so a later change needs another walk. A triggered plain entry runs the linked
 * action through Click.
 */
#include "vcl/Menus.h"

#include "vcl/ActnList.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <set>

namespace vcl {

namespace {

// Index of the character after a single "&" ("&&" is a literal ampersand).
qsizetype AccessKeyIndex(const QString& caption) {
    // Stopping one short keeps the look-ahead in range, so a trailing "&" marks nothing.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] != u'&')
            return i + 1;
        // Steps over the second half of a pair: in "A&&&B" the scan goes from 1 to 3 and returns
        // 4, the B.
        ++i;
    }
    return -1;
}

bool CanBeAccessKey(QChar c) {
    return c.isLetterOrNumber();
}

} // namespace

std::vector<QString> WithAccessKeys(const std::vector<QString>& captions) {
    // Keys already given are gathered from all captions first, so none is handed out again ahead
    // of its owner. With "Options" and "&Open", O is taken and the first becomes "O&ptions".
    std::set<QChar> used;
    for (const QString& caption : captions) {
        if (const qsizetype k = AccessKeyIndex(caption); k >= 0)
            used.insert(caption[k].toLower());
    }
    std::vector<QString> result;
    result.reserve(captions.size());
    for (const QString& caption : captions) {
        if (caption == QStringLiteral("-") || AccessKeyIndex(caption) >= 0) {
            result.push_back(caption);
            continue;
        }
        // Word beginnings come before other letters and digits. They are listed twice, harmlessly:
        // a key refused once is refused again. When every candidate is taken, the caption stays
        // without a key.
        std::vector<qsizetype> candidates;
        for (qsizetype i = 0; i < caption.size(); ++i) {
            if (CanBeAccessKey(caption[i]) && (i == 0 || caption[i - 1].isSpace()))
                candidates.push_back(i);
        }
        for (qsizetype i = 0; i < caption.size(); ++i) {
            if (CanBeAccessKey(caption[i]))
                candidates.push_back(i);
        }
        QString shown = caption;
        for (qsizetype i : candidates) {
            if (used.insert(caption[i].toLower()).second) {
                shown.insert(i, u'&');
                break;
            }
        }
        result.push_back(shown);
    }
    return result;
}

// ---- TMenuItem ----

TMenuItem::TMenuItem(TComponent* Owner) : TComponent(Owner), entry_(new QAction) {
    QObject::connect(entry_, &QAction::triggered, entry_,
                     [this] { CallFromQt([this] { Click(); }); });
}

TMenuItem::~TMenuItem() {
    // Owned components go while items_ still exists, since a child item's destructor erases itself
    // from its parent's list.
    DestroyComponents();
    auto forget = [this](std::vector<TMenuItem*>& items) {
        items.erase(std::remove(items.begin(), items.end(), this), items.end());
    };
    if (parentItem_ != nullptr)
        forget(parentItem_->items_);
    if (mainMenu_ != nullptr)
        forget(mainMenu_->items_);
    // Children that outlive this item must not reach back into it from their own destructors.
    for (TMenuItem* item : items_)
        item->parentItem_ = nullptr;
    if (menu_ != nullptr)
        delete menu_.data(); // takes its menu action along
    else
        delete entry_.data();
}

QAction* TMenuItem::MenuAction() const {
    return entry_;
}

QObject* TMenuItem::NamedObject() const {
    if (menu_ != nullptr)
        return menu_;
    return entry_;
}

QString TMenuItem::Caption() const {
    return action_ != nullptr ? action_->Caption() : caption_;
}

void TMenuItem::Add(TMenuItem* item) {
    if (item->parentItem_ != nullptr || item->mainMenu_ != nullptr)
        return;
    EnsureMenu();
    item->parentItem_ = this;
    items_.push_back(item);
    menu_->addAction(item->entry_);
}

// Replaces the plain action, and its connection to Click, with the menu's own action. A nested
// item needs its first child before it is added to its parent, whose menu holds the action deleted
// here.
void TMenuItem::EnsureMenu() {
    if (menu_ != nullptr)
        return;
    delete entry_.data();
    menu_ = new QMenu;
    menu_->setObjectName(Name());
    entry_ = menu_->menuAction();
}

void TMenuItem::BecomeDropDown(QMenuBar* bar) {
    EnsureMenu();
    // Reparenting without the flags would reset them, and the menu would no longer be a popup
    // window.
    menu_->setParent(bar, menu_->windowFlags());
    bar->addMenu(menu_);
}

void TMenuItem::ShowCaption(const QString& shown) {
    if (menu_ != nullptr) {
        menu_->setTitle(shown);
        std::vector<QString> captions;
        // Keys need be unique only among siblings, so each menu level is keyed by itself.
        for (const TMenuItem* item : items_)
            captions.push_back(item->Caption());
        const std::vector<QString> keyed = WithAccessKeys(captions);
        for (std::size_t i = 0; i < items_.size(); ++i)
            items_[i]->ShowCaption(keyed[i]);
        return;
    }
    if (Caption() == QStringLiteral("-")) {
        entry_->setSeparator(true);
        return;
    }
    QString text = shown;
    // A menu shows what follows a Tab at its right edge. The item shows the
    // shortcut without owning it: the action's own shortcut does the work,
    // and two owners of one key would cancel each other out.
    if (action_ != nullptr && action_->ShortCut() != scNone)
        text += u'\t' + KeySequenceOf(action_->ShortCut()).toString(QKeySequence::NativeText);
    entry_->setText(text);
}

void TMenuItem::Click() {
    if (action_ != nullptr)
        action_->Execute();
}

// ---- TMainMenu ----

TMainMenu::TMainMenu(TComponent* Owner) : TComponent(Owner), bar_(new QMenuBar) {}

TMainMenu::~TMainMenu() {
    DestroyComponents();
    for (TMenuItem* item : items_)
        item->mainMenu_ = nullptr;
    delete bar_.data();
}

QObject* TMainMenu::NamedObject() const {
    return bar_;
}

void TMainMenu::Add(TMenuItem* item) {
    if (item->mainMenu_ != nullptr || item->parentItem_ != nullptr)
        return;
    item->mainMenu_ = this;
    items_.push_back(item);
    item->BecomeDropDown(bar_);
}

void TMainMenu::ShowCaptions() {
    // The bar's own captions keep the keys they were given.
    for (TMenuItem* item : items_)
        item->ShowCaption(item->Caption());
}

} // namespace vcl
