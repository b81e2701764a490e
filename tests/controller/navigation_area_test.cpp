// The navigation tree: entries that follow their items, selection and help through the
// controller, the indicator modes with states given or computed from the views, the view
// states document, and the right-click menu.
#include "tavrik/controller/navigation_area_impl.h"

#include "tavrik/common/com.h"
#include "tavrik/controller/resource_library.h"
#include "tavrik/model/value_conversion.h"
#include "tests/common/qstring_printer.h"
#include "tests/support/mock_ui_controller.h"
#include "tavrik/views/application_view.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <gmock/gmock.h>
#include <QAccessible>
#include <QAccessibleInterface>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace tavrik {
namespace {

using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

// A view that only reports an indicator state.
class StateView : public IApplicationView {
public:
    // The state is handed in instead of derived from any data, so a test decides exactly what the
    // navigation area reads when it computes indicators.
    explicit StateView(int state) : m_state(state) {}
    // Changes the state of a view that is already registered. The area is not told about it, so
    // the tree shows the old state until a test asks for a recomputation.
    void SetState(int state) { m_state = state; }
    // The id is the same for every instance. A view is identified by its key in the fixture's
    // m_views, never by this answer.
    int GetViewId() override { return 0; }
    QWidget* GetWindow() override { return nullptr; }
    bool IsActive() override { return false; }
    void Activate() override {}
    void Deactivate() override {}
    void SetViewData(const QString&) override {}
    void SetController(IUIController*) override {}
    void SetToolTip(QWidget*, const QString&) override {}
    void RemoveToolTip(QWidget*) override {}
    void UpdateIndicatorState() override {}
    int GetIndicatorState() override { return m_state; }
    void UpdateUI(int, const QString&) override {}
    QString GetControlList() override { return QString(); }
    void OnUserLevelChanged() override {}

private:
    int m_state;
};

// Stands in for a frame's context menu. It counts how often the menu is asked for and records the
// commands that come back, so a test can tell "no menu was shown" from "shown, but nothing
// chosen".
class MenuHandler : public INavigationContextMenu {
public:
    explicit MenuHandler(bool* deleted = nullptr) : m_deleted(deleted) {
        // The command id travels as the action's data, not as its position: choosing the second
        // row has to arrive in OnCommand as 42.
        m_menu.addAction("Open")->setData(41);
        m_menu.addAction("Refresh")->setData(42);
    }
    // Writes through the caller's pointer, so the flag must outlive the handler. The default null
    // means that nobody wants to know.
    ~MenuHandler() override {
        if (m_deleted) *m_deleted = true;
    }
    // The menu stays a member of the handler. The caller gets a borrowed pointer that is valid
    // only as long as the handler lives.
    QMenu* GetMenu() override {
        ++menuRequests;
        return &m_menu;
    }
    void OnCommand(int commandId) override { commands.append(commandId); }

    int menuRequests = 0;
    QList<int> commands;

private:
    QMenu m_menu;
    bool* m_deleted;
};

class NavigationAreaTest : public ::testing::Test {
protected:
    // The icons are acquired before the area is created and before anything can fail, so the
    // release in TearDown has its counterpart even when an assertion ends SetUp early.
    void SetUp() override {
        AcquireIcons();
        // Without loaded icons the picture comparisons would prove nothing, because two null
        // images compare equal.
        ASSERT_FALSE(GetIcon(34).isNull()) << "the icon cache did not load";
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(300, 400);
        ASSERT_NE(m_area.Create(m_parent.get()), nullptr);
        m_tree = m_area.GetWindow();
        m_tree->setGeometry(0, 0, 300, 400);
        m_area.SetController(&m_controller);
        // The lookup runs at call time, so a view registered later in a test is found too. An id
        // without a view answers null. An EXPECT_CALL without an action of its own still falls
        // back to this default, so counted calls return real states.
        ON_CALL(m_controller, GetView(_)).WillByDefault([this](int viewId) -> IApplicationView* {
            const auto found = m_views.find(viewId);
            return found == m_views.end() ? nullptr : found->second.get();
        });
    }
    // Destroys the tree while m_area still exists, so each test of this fixture also ends with an
    // area that outlives its window.
    void TearDown() override {
        m_parent.reset();
        ReleaseIcons();
    }

    // Appends as the last child of the parent, or at top level when the parent is null. Answers
    // null when the area refuses the entry, so callers can assert on the item alone.
    TreeItem Add(quint32 viewId, const char* label, TreeItem parent = nullptr) {
        NavigationEntry* entry = m_area.AddItem(viewId, label, parent, kTreeInsertLast);
        return entry ? entry->item : nullptr;
    }
    // A second call with the same id destroys the earlier view and puts a new one in its place.
    // Use SetState to change a view that should stay.
    void SetView(int viewId, int state) { m_views[viewId] = std::make_unique<StateView>(state); }
    // The image position the item shows for that state, and that the picture is really there.
    void ExpectShows(TreeItem item, quint32 state) {
        // Checks the position and the pixels separately: the recorded position could be right
        // while the item still carries an old picture or none.
        const int position = m_area.GetIconMapping().GetImage(state);
        EXPECT_EQ(m_area.GetItemImage(item), position) << item->text(0).toStdString();
        EXPECT_EQ(item->icon(0).pixmap(16, 16).toImage(),
                  m_area.GetImageList().at(position).pixmap(16, 16).toImage())
            << item->text(0).toStdString();
    }
    // Lists direct children only, in display order. Pass the invisible root item to get the top
    // level.
    QStringList Labels(QTreeWidgetItem* parent) const {
        QStringList labels;
        for (int i = 0; i < parent->childCount(); ++i) labels << parent->child(i)->text(0);
        return labels;
    }
    QPoint GlobalCentre(TreeItem item) const {
        // visualItemRect answers in viewport coordinates, so the mapping must start from the
        // viewport and not from the tree widget.
        return m_tree->viewport()->mapToGlobal(m_tree->visualItemRect(item).center());
    }

    // Owns the tree as a child widget; resetting it leaves m_tree dangling.
    std::unique_ptr<QWidget> m_parent;
    // Declared before m_area, as m_views is, so that both are destroyed after it: members go in
    // reverse order, and the area holds a plain pointer to the controller.
    NiceMock<testing::MockUIController> m_controller;
    std::map<int, std::unique_ptr<StateView>> m_views;
    CNavigationArea m_area;
    QTreeWidget* m_tree = nullptr;
};

TEST_F(NavigationAreaTest, TheTreeIsNamedForAScreenReader) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(m_tree);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Navigation"));
}

TEST_F(NavigationAreaTest, EntriesFollowTheirItems) {
    TreeItem motor = Add(1, "&Motor");
    TreeItem valve = Add(2, "Valve");
    TreeItem speed = Add(3, "Speed", motor);
    // The last argument names the sibling to insert after. Pump is added last but lands between
    // &Motor and Valve.
    NavigationEntry* inserted = m_area.AddItem(4, "Pump", nullptr, motor);
    ASSERT_TRUE(motor && valve && speed && inserted);

    EXPECT_EQ(Labels(m_tree->invisibleRootItem()), QStringList({"&Motor", "Pump", "Valve"}));
    EXPECT_EQ(Labels(motor), QStringList({"Speed"}));
    EXPECT_EQ(inserted->viewId, 4u);
    EXPECT_EQ(inserted->state, 0u);
    EXPECT_EQ(inserted->tag, "");
    EXPECT_EQ(m_area.GetEntry(inserted->item), inserted);
    // The item's user data holds the address of its entry, which ties the two together in the
    // other direction from entry->item.
    EXPECT_EQ(inserted->item->data(0, Qt::UserRole).value<void*>(), inserted);
    EXPECT_EQ(m_area.GetEntry(speed)->viewId, 3u);

    // An insert-after item under another parent appends; a parent not of this tree is refused.
    m_area.AddItem(5, "Flow", motor, valve);
    EXPECT_EQ(Labels(motor), QStringList({"Speed", "Flow"}));
    QTreeWidgetItem foreign;
    EXPECT_EQ(m_area.AddItem(6, "Lost", &foreign, kTreeInsertLast), nullptr);
    EXPECT_EQ(m_area.GetEntry(&foreign), nullptr);
    EXPECT_EQ(m_area.GetEntry(nullptr), nullptr);
}

TEST_F(NavigationAreaTest, ItemsWithChildrenAreDeletedBottomUpOnly) {
    TreeItem root = Add(1, "Root");
    TreeItem child = Add(2, "Child", root);
    TreeItem grandChild = Add(3, "Grandchild", child);
    Add(4, "Second child", root);
    TreeItem other = Add(5, "Other");

    EXPECT_FALSE(m_area.DeleteItem(root));
    EXPECT_FALSE(m_area.DeleteItem(child));
    EXPECT_EQ(m_area.FindItemByViewId(3), grandChild);
    EXPECT_EQ(root->childCount(), 2);

    // Clears the whole subtree, Grandchild included, although DeleteItem refuses an item with
    // children. The root itself stays and, now childless, can be deleted.
    m_area.DeleteChildItems(root);
    EXPECT_EQ(root->childCount(), 0);
    for (quint32 viewId : {2u, 3u, 4u}) EXPECT_EQ(m_area.FindItemByViewId(viewId), nullptr);
    EXPECT_EQ(m_area.FindItemByViewId(1), root);
    EXPECT_TRUE(m_area.DeleteItem(root));
    EXPECT_EQ(m_area.FindItemByViewId(1), nullptr);
    EXPECT_EQ(m_tree->topLevelItemCount(), 1);
    EXPECT_FALSE(m_area.DeleteItem(nullptr));

    m_area.DeleteAllItems();
    EXPECT_EQ(m_tree->topLevelItemCount(), 0);
    EXPECT_EQ(m_area.FindItemByViewId(5), nullptr);
    EXPECT_FALSE(m_area.DeleteItem(other));  // gone with the rest; never touched again
}

TEST_F(NavigationAreaTest, SearchesAnswerTheFirstAddedMatch) {
    TreeItem first = Add(7, "First");
    TreeItem nested = Add(8, "Nested", first);
    TreeItem twin = Add(7, "Twin");
    // GetEntry hands out the live entry, so a tag written here is what the search below compares
    // with.
    m_area.GetEntry(nested)->tag = "pump";
    m_area.GetEntry(twin)->tag = "Pump";

    // Tags match case-sensitively, so "PUMP" finds nothing. An empty and a null string both match
    // the first entry whose tag was never set.
    const struct {
        QString tag;
        TreeItem expected;
    } tags[] = {
        {"pump", nested}, {"Pump", twin}, {"", first}, {QString(), first}, {"PUMP", nullptr}};
    for (const auto& c : tags) {
        NavigationEntry* found = m_area.FindEntryByTag(c.tag);
        EXPECT_EQ(found ? found->item : nullptr, c.expected) << c.tag.toStdString();
    }
    EXPECT_EQ(m_area.FindItemByViewId(7), first);
    EXPECT_EQ(m_area.FindItemByViewId(9), nullptr);
}

TEST_F(NavigationAreaTest, SelectionActivatesTheViewOnce) {
    TreeItem first = Add(1, "First");
    TreeItem second = Add(2, "Second", first);
    // The click further down needs a window that is shown and laid out; otherwise the item has no
    // usable rectangle to aim at.
    m_parent->show();
    m_tree->expandAll();

    EXPECT_CALL(m_controller, ActivateView(2)).Times(1);
    EXPECT_TRUE(m_area.SelectViewItem(2));
    EXPECT_TRUE(m_area.SelectViewItem(2));  // already selected: no second activation
    EXPECT_TRUE(second->isSelected());
    EXPECT_FALSE(m_area.SelectViewItem(3));
    ::testing::Mock::VerifyAndClearExpectations(&m_controller);

    EXPECT_CALL(m_controller, ActivateView(1)).Times(1);
    QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {},
                      m_tree->visualItemRect(first).center());
    ::testing::Mock::VerifyAndClearExpectations(&m_controller);

    // Without a controller there is nobody to activate the view, but the selection still moves
    // from First to Second and reports success.
    m_area.SetController(nullptr);
    EXPECT_TRUE(m_area.SelectViewItem(2));
}

TEST_F(NavigationAreaTest, F1AsksForHelpFromTheNavigationArea) {
    m_parent->show();
    EXPECT_CALL(m_controller, ShowHelp(-2, 0u)).Times(1);
    QTest::keyClick(m_tree, Qt::Key_F1);
    // Set after the first key press, so the second one passes only if the context is read from the
    // property each time. While the property is unset the context is 0.
    m_tree->setProperty(CNavigationArea::kHelpContextProperty, 17);
    EXPECT_CALL(m_controller, ShowHelp(-2, 17u)).Times(1);
    QTest::keyClick(m_tree, Qt::Key_F1);
}

TEST_F(NavigationAreaTest, IconsMapStatesToImagePositions) {
    // Positions follow the order in which the images were added, not the state numbers: state 5
    // sits at position 1 and state 1 at position 2.
    const struct {
        quint32 state;
        unsigned int iconId;
        int position;
    } icons[] = {{0, 34, 0}, {5, 29, 1}, {1, 16, 2}, {3, 31, 3}, {4, 30, 4}};
    ASSERT_EQ(m_area.GetImageList().size(), 5);
    for (const auto& c : icons) {
        EXPECT_EQ(m_area.GetIconMapping().GetImage(c.state), c.position) << c.state;
        EXPECT_EQ(m_area.GetImageList().at(c.position).pixmap(16, 16).toImage(),
                  GetIcon(c.iconId).pixmap(16, 16).toImage())
            << c.state;
    }
    EXPECT_EQ(m_area.GetIconMapping().GetImage(2), 0);  // no image of its own

    // Replacing keeps the list at five images, so the one appended for state 9 is the sixth and
    // gets position 5.
    m_area.AddIcon(0, 12);  // state 0 replaces the first image
    m_area.AddIcon(9, 13);  // others append
    EXPECT_EQ(m_area.GetImageList().size(), 6);
    EXPECT_EQ(m_area.GetImageList().at(0).pixmap(16, 16).toImage(),
              GetIcon(12).pixmap(16, 16).toImage());
    EXPECT_EQ(m_area.GetIconMapping().GetImage(9), 5);
    m_area.ResetIcons();
    EXPECT_EQ(m_area.GetImageList().size(), 5);
    EXPECT_EQ(m_area.GetIconMapping().GetImage(9), 0);
}

TEST_F(NavigationAreaTest, GivenStatesShowOnlyInModeOne) {
    TreeItem pump = Add(5, "Pump");
    TreeItem valve = Add(6, "Valve");
    // Two items share view 5, one of them below Valve. A given state must reach both, while Valve
    // keeps state 0: in mode 1 nothing is passed up to the parent.
    TreeItem pumpAgain = Add(5, "Pump details", valve);
    EXPECT_EQ(m_area.GetIndicatorMode(), 0);
    EXPECT_FALSE(m_area.IsImageListAttached());
    EXPECT_TRUE(pump->icon(0).isNull());

    m_area.SetViewState(5, 4);  // mode 0: ignored
    EXPECT_EQ(m_area.GetEntry(pump)->state, 0u);

    m_area.SetIndicatorMode(1);
    EXPECT_TRUE(m_area.IsImageListAttached());
    m_area.SetViewState(5, 4);
    for (TreeItem item : {pump, pumpAgain}) {
        EXPECT_EQ(m_area.GetEntry(item)->state, 4u);
        ExpectShows(item, 4);
    }
    ExpectShows(valve, 0);
    EXPECT_EQ(m_area.GetMaxRootState(), 4u);

    // Holds until the end of the test, so the UpdateViewIndicator call in the unknown mode must
    // not ask for a view either.
    EXPECT_CALL(m_controller, GetView(_)).Times(0);
    m_area.SetIndicatorMode(1);  // unchanged mode: nothing is reset
    ExpectShows(pump, 4);
    m_area.UpdateViewIndicator(5);  // only mode 2 computes
    ExpectShows(pump, 4);

    m_area.SetIndicatorMode(0);
    EXPECT_FALSE(m_area.IsImageListAttached());
    EXPECT_TRUE(pump->icon(0).isNull());
    m_area.SetIndicatorMode(1);  // every item starts again at state 0's image
    ExpectShows(pump, 0);
    m_area.SetViewState(5, 3);
    m_area.SetIndicatorMode(7);  // an unknown mode resets and detaches
    EXPECT_FALSE(m_area.IsImageListAttached());
    EXPECT_EQ(m_area.GetItemImage(pump), m_area.GetIconMapping().GetImage(0));
    EXPECT_TRUE(pump->icon(0).isNull());
    m_area.UpdateViewIndicator(5);
}

TEST_F(NavigationAreaTest, ComputedStatesTakeTheWorstOfTheSubtree) {
    TreeItem parent = Add(10, "Parent");
    TreeItem invalid = Add(11, "Invalid child", parent);
    TreeItem refreshing = Add(12, "Refreshing child", parent);
    TreeItem other = Add(20, "Other root");  // no view registered: normal
    SetView(10, 0);
    SetView(11, 4);
    SetView(12, 1);

    // Entering mode 2 computes all states at once, without a call to UpdateViewIndicator. Parent's
    // own view reports 0, but its children report 4 and 1, so it shows the largest, 4.
    m_area.SetIndicatorMode(2);
    EXPECT_TRUE(m_area.IsImageListAttached());
    const struct {
        TreeItem item;
        quint32 state;
    } expected[] = {{parent, 4}, {invalid, 4}, {refreshing, 1}, {other, 0}};
    for (const auto& c : expected) {
        EXPECT_EQ(m_area.GetEntry(c.item)->state, c.state) << c.item->text(0).toStdString();
        ExpectShows(c.item, c.state);
    }
    EXPECT_EQ(m_area.GetMaxRootState(), 4u);

    // A change deep down recomputes that root's tree only.
    m_views[12]->SetState(5);
    // View 12 now reports 5, so Parent becomes the largest of 0, 4 and 5. The call counts show
    // that each view of this root is asked once and the other root is left alone.
    EXPECT_CALL(m_controller, GetView(20)).Times(0);
    EXPECT_CALL(m_controller, GetView(10)).Times(1);
    EXPECT_CALL(m_controller, GetView(11)).Times(1);
    EXPECT_CALL(m_controller, GetView(12)).Times(1);
    m_area.UpdateViewIndicator(12);
    ExpectShows(parent, 5);
    ExpectShows(refreshing, 5);
    ::testing::Mock::VerifyAndClearExpectations(&m_controller);

    // An unknown view id recomputes every root.
    SetView(20, 3);
    // No item has view id 99. View 20 was registered after the last computation, so the other root
    // can only move from 0 to 3 if it is recomputed as well.
    m_area.UpdateViewIndicator(99);
    ExpectShows(other, 3);
}

TEST_F(NavigationAreaTest, ViewStatesDocumentAppliesUntilItsFirstBadNode) {
    TreeItem first = Add(1, "First");
    TreeItem second = Add(2, "Second");
    // The second node sits inside a Group element, so nodes must be found at any depth and not
    // just directly below the document's root.
    const QString good =
        "<States><ApplicationView viewID='1' state='4'/><Group><ApplicationView viewID='2' "
        "state='3'/></Group></States>";

    m_area.ApplyViewStates(good);  // mode 0: nothing
    EXPECT_EQ(m_area.GetEntry(first)->state, 0u);

    m_area.SetIndicatorMode(1);
    m_area.ApplyViewStates(good);
    EXPECT_EQ(m_area.GetEntry(first)->state, 4u);
    EXPECT_EQ(m_area.GetEntry(second)->state, 3u);
    ExpectShows(second, 3);

    // Each text follows a valid node for view 1. The out-of-range value 4294967296 is one more
    // than a quint32 can hold.
    const struct {
        const char* name;
        QString second;
    } bad[] = {
        {"no state", "<ApplicationView viewID='2'/>"},
        {"no view id", "<ApplicationView state='1'/>"},
        {"empty", "<ApplicationView viewID='2' state=''/>"},
        {"negative", "<ApplicationView viewID='2' state='-1'/>"},
        {"not a number", "<ApplicationView viewID='2' state='x'/>"},
        {"trailing text", "<ApplicationView viewID='2' state='1x'/>"},
        {"out of range", "<ApplicationView viewID='2' state='4294967296'/>"},
        {"quote in value", "<ApplicationView viewID=\"2' or '1\" state='1'/>"},
    };
    for (const auto& c : bad) {
        // Each round needs known starting values, because the round before left view 1 at state 5.
        m_area.SetViewState(1, 0);
        m_area.SetViewState(2, 3);
        const QString xml = "<S><ApplicationView viewID='1' state='5'/>" + c.second + "</S>";
        EXPECT_ANY_THROW(m_area.ApplyViewStates(xml)) << c.name;
        // Nothing is rolled back: the valid first node has already set view 1 to 5 when the second
        // one throws, and view 2 keeps its 3.
        EXPECT_EQ(m_area.GetEntry(first)->state, 5u) << c.name;
        EXPECT_EQ(m_area.GetEntry(second)->state, 3u) << c.name;
    }
    EXPECT_THROW(m_area.ApplyViewStates("<S><ApplicationView"), ComError);
    EXPECT_THROW(m_area.ApplyViewStates("<S><ApplicationView viewID='1' state='+'/></S>"),
                 InputFormatError);
}

TEST_F(NavigationAreaTest, RightClickSelectsAndShowsTheMenuOnScreenOnly) {
    TreeItem first = Add(1, "First");
    TreeItem second = Add(2, "Second");
    m_parent->show();
    // The area takes ownership and deletes the handler when another one replaces it, so this
    // pointer must not be used after the next SetContextMenu call.
    auto* handler = new MenuHandler;
    m_area.SetContextMenu(handler);

    // Left of the primary screen: selected, activated, no menu.
    m_parent->move(-250, 100);
    // Lets the move take effect before the item's position is mapped to the screen.
    QApplication::processEvents();
    const QPoint offScreen = GlobalCentre(second);
    ASSERT_LT(offScreen.x(), 0);
    EXPECT_CALL(m_controller, ActivateView(2)).Times(1);
    m_area.OnRightClick(offScreen);
    EXPECT_TRUE(second->isSelected());
    EXPECT_EQ(handler->menuRequests, 0);
    ::testing::Mock::VerifyAndClearExpectations(&m_controller);

    // On screen: the chosen command reaches the handler.
    m_parent->move(100, 100);
    QApplication::processEvents();
    // Queued before the right click because the menu is handled inside OnRightClick: the commands
    // are checked as soon as that call returns, so the choice must be made while it is still
    // running.
    QTimer::singleShot(50, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Without a popup the lambda gives up, and the checks below report the failure instead of
        // a null pointer crash.
        if (!menu) return;
        menu->setActiveAction(menu->actions().at(1));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    EXPECT_CALL(m_controller, ActivateView(1)).Times(1);
    m_area.OnRightClick(GlobalCentre(first));
    EXPECT_TRUE(first->isSelected());
    EXPECT_EQ(handler->menuRequests, 1);
    EXPECT_EQ(handler->commands, QList<int>({42}));

    bool deleted = false;
    m_area.SetContextMenu(new MenuHandler(&deleted));
    m_area.SetContextMenu(nullptr);
    EXPECT_TRUE(deleted);
}

TEST_F(NavigationAreaTest, ExpandAllKeepsTheSelectionInView) {
    m_parent->show();
    m_tree->resize(200, 80);
    TreeItem target = nullptr;
    // Expanded, the tree has 61 rows in a widget 80 pixels high. Target is row 53: 25 roots with
    // one child each make 50 rows, then come its own root and parent. It is visible only if
    // ExpandAll scrolls to the selection.
    for (int i = 0; i < 30; ++i) {
        TreeItem root = Add(100 + i, "Root");
        TreeItem child = Add(200 + i, "Child", root);
        if (i == 25) target = Add(300, "Target", child);
    }
    m_area.SelectViewItem(300);
    m_area.ExpandAll();
    EXPECT_TRUE(target->parent()->isExpanded());
    EXPECT_TRUE(m_tree->topLevelItem(0)->isExpanded());
    EXPECT_TRUE(m_tree->viewport()->rect().contains(m_tree->visualItemRect(target)));

    m_area.CollapseAll();
    EXPECT_FALSE(target->parent()->isExpanded());
    EXPECT_FALSE(m_tree->topLevelItem(25)->isExpanded());
}

TEST(NavigationAreaLifetimeTest, GoneWindowsAndAreasAreSafe) {
    NiceMock<testing::MockUIController> controller;
    CNavigationArea area;
    area.SetController(&controller);
    // No tree exists before Create, so these calls must answer null or false, or do nothing.
    EXPECT_EQ(area.AddItem(1, "x", nullptr, kTreeInsertLast), nullptr);
    EXPECT_FALSE(area.SelectViewItem(1));
    area.ResetIcons();
    area.SetIndicatorMode(2);
    area.ExpandAll();

    auto parent = std::make_unique<QWidget>();
    area.Create(parent.get());
    ASSERT_NE(area.AddItem(1, "x", nullptr, kTreeInsertLast), nullptr);
    // Destroys the tree along with its parent. No call tells the area about it, yet its next
    // answers must already be those of an area without a window.
    parent.reset();
    EXPECT_EQ(area.FindItemByViewId(1), nullptr);
    EXPECT_EQ(area.AddItem(2, "y", nullptr, kTreeInsertLast), nullptr);
    area.UpdateViewIndicator(1);
    area.DeleteAllItems();

    // The area going first: the tree's selection and keys reach nobody.
    QWidget survivor;
    auto early = std::make_unique<CNavigationArea>();
    early->SetController(&controller);
    QTreeWidget* tree = static_cast<QTreeWidget*>(early->Create(&survivor));
    // Keeps the item and not the entry: the item belongs to the tree, which lives on under
    // survivor after the area is gone.
    TreeItem item = early->AddItem(1, "x", nullptr, kTreeInsertLast)->item;
    early.reset();
    EXPECT_CALL(controller, ActivateView(_)).Times(0);
    EXPECT_CALL(controller, ShowHelp(_, _)).Times(0);
    // Would normally activate view 1, as the key press after it would ask for help. Both
    // expectations demand that the controller hears nothing.
    tree->setCurrentItem(item);
    QTest::keyClick(tree, Qt::Key_F1);
}

}  // namespace
}  // namespace tavrik
