// The stored definition of TForm1: window settings, controls, menu, actions
// and dialogs, each with the settings it keeps for the whole run. Everything
// not set here keeps the component's default.
#include "ui/Unit1Form.h"

#include "ui/Title.h"
#include "ui/Unit1.h"

namespace {

using vcl::Handler;
using vcl::scCtrl;

// The form becomes the owner, so its component list deletes the result. The pointer returned, and
// the copy kept in the form's field, must not be deleted by hand.
template <typename T> T* Component(TForm1& owner, const char* name) {
    auto* component = new T(&owner);
    component->SetName(QString::fromLatin1(name));
    return component;
}

// Bounds are set before the parent because SetParent keeps the geometry it finds, shows the widget
// and makes the parent measure its children. In the other order the control would be shown and
// measured once before it had its place.
template <typename T>
T* Control(TForm1& owner, const char* name, int left, int top, int width, int height) {
    T* control = Component<T>(owner, name);
    control->SetBounds(left, top, width, height);
    control->SetParent(&owner);
    return control;
}

// Sets no caption, shortcut or handler of its own: the item is handed the action instead, so that
// action must already have been created.
TMenuItem* Item(TForm1& owner, const char* name, TMenuItem* parent, TAction* action) {
    auto* item = Component<TMenuItem>(owner, name);
    item->SetAction(action);
    parent->Add(item);
    return item;
}

TMenuItem* Separator(TForm1& owner, const char* name, TMenuItem* parent) {
    auto* item = Component<TMenuItem>(owner, name);
    item->SetCaption(QStringLiteral("-"));
    parent->Add(item);
    return item;
}

// Reads owner.ActionList1, so the list must exist first. With a null list the action would join
// none, and its shortcut would never be added to the window.
TAction* Action(TForm1& owner, const char* name, const char* caption, vcl::TShortCut shortCut,
                void (TForm1::*onExecute)(TObject*)) {
    auto* action = Component<TAction>(owner, name);
    action->SetActionList(owner.ActionList1);
    action->SetCaption(QString::fromLatin1(caption));
    action->SetShortCut(shortCut);
    action->OnExecute = Handler(&owner, onExecute);
    return action;
}

} // namespace

// Call it once per form, as a second call would create a second set of components. The order
// matters in the later part: the action list comes before the actions, and the actions before the
// menu items that use them.
void ReadForm1(TForm1& f) {
    f.SetName(QStringLiteral("Form1"));
    f.SetBounds(192, 107, 525, 622);
    f.SetCaption(ui::WindowCaption());
    f.SetFont(QStringLiteral("MS Sans Serif"), -11);

    // For a label the size is a minimum: SetCaption refits it, so it widens beyond 68 pixels if
    // the font needs more room.
    f.Label1 = Control<TLabel>(f, "Label1", 8, 184, 68, 13);
    f.Label1->SetCaption(QStringLiteral("Original Value:"));

    f.Label2 = Control<TLabel>(f, "Label2", 8, 0, 57, 13);
    f.Label2->SetCaption(QStringLiteral("Newl Value:"));

    f.Memo1 = Control<TMemo>(f, "Memo1", 0, 16, 321, 129);
    f.Memo1->SetText("Memo1");
    // Tab orders run from 0 to 5 in creation order. The labels get none and stay at -1, outside
    // the chain.
    f.Memo1->SetTabOrder(0);

    // This box reaches furthest right (352 + 153 = 505) and furthest down (16 + 545 = 561). Moving
    // or resizing it therefore changes the extent that TWinControl::ChildGeometryChanged works
    // out.
    f.LBKeys = Control<TListBox>(f, "LBKeys", 352, 16, 153, 545);
    f.LBKeys->SetItemHeight(13);
    f.LBKeys->SetTabOrder(1);
    f.LBKeys->OnClick = Handler(&f, &TForm1::LBKeysClick);

    f.LBLog = Control<TListBox>(f, "LBLog", 0, 344, 321, 193);
    f.LBLog->SetItemHeight(13);
    f.LBLog->SetTabOrder(2);

    f.Button1 = Control<TButton>(f, "Button1", 0, 152, 217, 25);
    f.Button1->SetCaption(QStringLiteral("Update Value String"));
    f.Button1->SetTabOrder(3);
    f.Button1->OnClick = Handler(&f, &TForm1::Button1Click);

    f.Button2 = Control<TButton>(f, "Button2", 248, 152, 75, 25);
    f.Button2->SetCaption(QStringLiteral("Revert"));
    f.Button2->SetTabOrder(4);
    f.Button2->OnClick = Handler(&f, &TForm1::Button2Click);

    f.Memo2 = Control<TMemo>(f, "Memo2", 0, 200, 321, 129);
    f.Memo2->SetText("Memo2");
    f.Memo2->SetTabOrder(5);
    // The user cannot type here or reach it with Tab despite its tab order, but code can still
    // call SetText.
    f.Memo2->SetEnabled(false);

    f.ActionList1 = Component<TActionList>(f, "ActionList1");
    // 'O' is 0x4F, so the stored word is 0x404F: the key in the low byte, Ctrl as a bit above it.
    f.ALoadRes = Action(f, "ALoadRes", "Load Txt Resource", scCtrl + 'O', &TForm1::ALoadResExecute);
    f.ASaveRes = Action(f, "ASaveRes", "Save Txt resource", scCtrl + 'S', &TForm1::ASaveResExecute);
    f.AExit = Action(f, "AExit", "&Exit", vcl::scNone, &TForm1::AExitExecute);
    f.AClear = Action(f, "AClear", "Clear Data", vcl::scNone, &TForm1::AClearExecute);
    f.ALoadAndMerge = Action(f, "ALoadAndMerge", "Load And Merge Resource", vcl::scNone,
                             &TForm1::ALoadAndMergeExecute);

    f.MainMenu1 = Component<TMainMenu>(f, "MainMenu1");
    // Built by hand rather than with Item, since this heading only opens a menu and has no action.
    f.File1 = Component<TMenuItem>(f, "File1");
    f.File1->SetCaption(QStringLiteral("&File"));
    f.MainMenu1->Add(f.File1);
    f.LoadTxtResource1 = Item(f, "LoadTxtResource1", f.File1, f.ALoadRes);
    f.LoadAndMergeResource1 = Item(f, "LoadAndMergeResource1", f.File1, f.ALoadAndMerge);
    f.SaveTxtresource1 = Item(f, "SaveTxtresource1", f.File1, f.ASaveRes);
    // N2 is added before N1; the order of these calls counts, not the numbers in the names.
    f.N2 = Separator(f, "N2", f.File1);
    f.ClearData1 = Item(f, "ClearData1", f.File1, f.AClear);
    f.N1 = Separator(f, "N1", f.File1);
    f.Exit1 = Item(f, "Exit1", f.File1, f.AExit);
    f.SetMenu(f.MainMenu1);

    f.OpenDialog1 = Component<TOpenDialog>(f, "OpenDialog1");
    f.OpenDialog1->SetFileName(QStringLiteral("C:\\Brackwater\\data\\skilldesctable.txt"));
    f.OpenDialog1->SetFilter(QStringLiteral("TXT Files|*.txt"));
    f.OpenDialog1->SetTitle(QStringLiteral("Open Resource File"));

    f.SaveDialog1 = Component<TSaveDialog>(f, "SaveDialog1");
}
