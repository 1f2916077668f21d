// Menus: access keys, items bound to actions, separators.
#include "tests/support/QtPrint.h"
#include "vcl/Vcl.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

// Each entry of shown is the expected form of the caption at the same place. The name becomes part
// of the test's name, so it may hold only letters, digits and underscores.
struct AccessKeyCase {
    const char* name;
    std::vector<QString> captions;
    std::vector<QString> shown;
};

class AccessKeys : public ::testing::TestWithParam<AccessKeyCase> {};

TEST_P(AccessKeys, EveryCaptionWithoutOneGetsADistinctKey) {
    EXPECT_EQ(WithAccessKeys(GetParam().captions), GetParam().shown);
}

// Keys already marked are set aside first, then the captions choose in order, trying the starts of
// words before other letters. "Load And Merge Resource" finds L taken and gets A; "Open" loses O
// to "&Other" and gets p. A caption with nothing left, such as the last "a", stays without a key.
INSTANTIATE_TEST_SUITE_P(
    Cases, AccessKeys,
    ::testing::Values(AccessKeyCase{"WordStartsFirst",
                                    {"Load Txt Resource", "Load And Merge Resource",
                                     "Save Txt resource", "-", "Clear Data", "-", "&Exit"},
                                    {"&Load Txt Resource", "Load &And Merge Resource",
                                     "&Save Txt resource", "-", "&Clear Data", "-", "&Exit"}},
                      AccessKeyCase{
                          "ExplicitKeysAreReservedFirst", {"Open", "&Other"}, {"O&pen", "&Other"}},
                      AccessKeyCase{"CaseDoesNotMatter", {"a", "A", "Ab"}, {"&a", "A", "A&b"}},
                      AccessKeyCase{"LiteralAmpersandIsNoKey", {"R&&D", "Run"}, {"&R&&D", "R&un"}},
                      AccessKeyCase{"DigitsCount", {"1st", "12"}, {"&1st", "1&2"}},
                      AccessKeyCase{"NoLetterLeft", {"ab", "ba", "a"}, {"&ab", "&ba", "a"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Menu, ItemsBoundToActions_ShowCaptionKeyAndShortcutAndExecute) {
    TForm form(nullptr);
    auto* list = new TActionList(&form);
    auto* open = new TAction(&form);
    open->SetActionList(list);
    open->SetCaption(QStringLiteral("Open it"));
    open->SetShortCut(scCtrl + 'O');
    int executed = 0;
    open->OnExecute = [&](TObject*) { ++executed; };

    auto* menu = new TMainMenu(&form);
    auto* file = new TMenuItem(&form);
    file->SetName(QStringLiteral("File1"));
    file->SetCaption(QStringLiteral("&File"));
    menu->Add(file);
    auto* item = new TMenuItem(&form);
    item->SetName(QStringLiteral("Open1"));
    // The item is given no caption of its own, so what it shows has to come from the action.
    item->SetAction(open);
    file->Add(item);
    auto* separator = new TMenuItem(&form);
    separator->SetCaption(QStringLiteral("-"));
    file->Add(separator);
    form.SetMenu(menu);

    const QList<QAction*> bar = form.Window()->menuBar()->actions();
    ASSERT_EQ(bar.size(), 1);
    EXPECT_EQ(bar[0]->text(), QStringLiteral("&File"));
    // Finding the drop-down by this name also shows that the item's name reaches its QMenu.
    QMenu* drop = form.Window()->menuBar()->findChild<QMenu*>(QStringLiteral("File1"));
    ASSERT_NE(drop, nullptr);
    const QList<QAction*> entries = drop->actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->objectName(), QStringLiteral("Open1"));
    // The access key is added for display only, and the shortcut follows a tab, which Qt draws as
    // a column of its own.
    EXPECT_EQ(entries[0]->text(), QStringLiteral("&Open it\tCtrl+O"));
    EXPECT_TRUE(entries[0]->shortcut().isEmpty()) << "the action owns the key, not the item";
    EXPECT_TRUE(entries[1]->isSeparator());

    // The item's own caption stays free of the added ampersand and shortcut.
    EXPECT_EQ(item->Caption(), QStringLiteral("Open it"));

    // Choosing the entry has to reach the action's OnExecute, and just once.
    entries[0]->trigger();
    EXPECT_EQ(executed, 1);
}

} // namespace
