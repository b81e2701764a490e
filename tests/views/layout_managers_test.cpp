// The three layout managers on items of known size: where each item lands and the scroll
// size the view is given, the column divider, and the factory's names.
#include "tavrik/views/double_column_layout.h"
#include "tavrik/views/dummy_layout.h"
#include "tavrik/views/generic_application_view.h"
#include "tavrik/views/layout_item.h"
#include "tavrik/views/layout_manager_factory.h"
#include "tavrik/views/single_column_layout.h"

#include <QFrame>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace tavrik {
namespace {

// An item without a window. The setters a layout manager calls only change fields, so a test reads
// the result straight from them and can change size or position between two layouts without going
// through the manager.
class FakeItem : public ILayoutItem {
public:
    FakeItem(QSize size, QPoint position, int group, int column, bool newRow)
        : m_size(size),
          m_position(position),
          m_groupType(group),
          m_newRow(newRow),
          m_column(column) {}
    QSize GetSize() override { return m_size; }
    QPoint GetPosition() override { return m_position; }
    void SetPosition(int x, int y) override { m_position = QPoint(x, y); }
    int GetGroupType() override { return m_groupType; }
    bool GetNewRow() override { return m_newRow; }
    void SetNewRow(bool newRow) override { m_newRow = newRow; }
    int GetColumn() override { return m_column; }
    void SetColumn(int column) override { m_column = column; }

    QSize m_size;
    QPoint m_position;
    int m_groupType;
    bool m_newRow;
    int m_column;
};

// Records what a layout reports and does nothing else. SetLayoutManager takes its argument by
// value and lets it go, so a manager passed to it is destroyed when the call ends; the tests keep
// the manager themselves and connect it with SetView.
class FakeViewLayout : public IApplicationViewLayout {
public:
    ILayoutManager* GetLayoutManager() override { return nullptr; }
    void SetLayoutManager(std::unique_ptr<ILayoutManager>) override {}
    void SetScrollSize(int width, int height) override {
        m_scrollSizes.emplace_back(width, height);
    }
    // One entry for each SetScrollSize call, in call order, so a test sees how often the size was
    // set as well as its value.
    std::vector<QSize> m_scrollSizes;
};

// The braces in the cases rely on this field order: {50, 20, 0, 1, false} is 50 by 20, group 0,
// column 1, no new row. The column layouts must move items left at the default start, since none
// of their expected positions is (0, 0).
struct ItemSpec {
    int width, height;
    int group = 0;
    int column = 0;
    // The single-column cases leave this true even for items that share a row, so there the group
    // alone decides where a row begins.
    bool newRow = true;
    QPoint start{};
};

struct LayoutCase {
    const char* name;
    // A function and not a manager, so each case lays out with a fresh one and nothing carries
    // over from the case before.
    std::function<std::unique_ptr<ILayoutManager>()> make;
    std::vector<ItemSpec> items;
    std::vector<QPoint> positions;
    QSize extent;
};

std::unique_ptr<ILayoutManager> Single() {
    return std::make_unique<CSingleColumnLayout>();
}
std::unique_ptr<ILayoutManager> Double() {
    return std::make_unique<CDoubleColumnLayout>();
}
std::unique_ptr<ILayoutManager> Dummy() {
    return std::make_unique<CDummyLayout>();
}

// In the first single-column case the second row starts at 8 + 20 + 8 = 36. Its second item stands
// at 8 + 50 + 8 = 66 and ends at 126, and the taller item ends the row at 36 + 30 = 66. No margin
// is added to that extent at the right or the bottom.
TEST(LayoutManagerTest, PlacesItemsAndSetsTheScrollSize) {
    // In the second double-column case the right column starts at 8 + 100 + 32 = 140 and its items
    // stand at 8 and 8 + 30 + 8 = 46. The new row then starts below them, at 46 + 30 + 8 = 84.
    // Unlike the single column, the height keeps 8 below the last item: 84 + 10 + 8 = 102.
    const LayoutCase cases[] = {
        {"single: a group shares one row, 8 pixels apart",
         Single,
         {{100, 20, 0}, {50, 30, 5}, {60, 10, 5}},
         {{8, 8}, {8, 36}, {66, 36}},
         {126, 66}},
        {"single: a different non-zero group starts a new row",
         Single,
         {{50, 20, 5}, {50, 20, 6}},
         {{8, 8}, {8, 36}},
         {58, 56}},
        {"single: an ungrouped item ends the group",
         Single,
         {{50, 20, 5}, {40, 10, 0}, {30, 20, 5}},
         {{8, 8}, {8, 36}, {8, 54}},
         {58, 74}},
        {"single: rows are as tall as their tallest item",
         Single,
         {{10, 10, 3}, {10, 40, 3}, {10, 10, 0}},
         {{8, 8}, {26, 8}, {8, 56}},
         {36, 66}},
        {"single: no items", Single, {}, {}, {8, 8}},
        {"double: right column after the widest left item, new rows below the lower column",
         Double,
         {{100, 20, 0, 0}, {50, 20, 0, 1, false}, {80, 20, 0, 0, true}},
         {{8, 8}, {140, 8}, {8, 36}},
         {190, 64}},
        {"double: items without a new row stack in their own column",
         Double,
         {{100, 20, 0, 0}, {50, 30, 0, 1, false}, {50, 30, 0, 1, false}, {60, 10, 0, 0, true}},
         {{8, 8}, {140, 8}, {140, 46}, {8, 84}},
         {190, 102}},
        {"double: each item ends where it stands, a wide left item in the left column",
         Double,
         {{200, 20, 0, 0}, {30, 20, 0, 1, false}},
         {{8, 8}, {240, 8}},
         {270, 36}},
        {"double: only right-column items start at 40",
         Double,
         {{30, 10, 0, 2}},
         {{40, 8}},
         {70, 26}},
        {"double: no items", Double, {}, {}, {8, 8}},
        {"dummy: nothing moves, the extent covers every item",
         Dummy,
         {{50, 20, 0, 0, true, {10, 10}}, {30, 30, 0, 0, true, {200, 5}}},
         {{10, 10}, {200, 5}},
         {230, 35}},
        {"dummy: no items", Dummy, {}, {}, {0, 0}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeViewLayout view;
        std::unique_ptr<ILayoutManager> manager = c.make();
        manager->SetView(&view);
        // The vector grows while the manager is being given item addresses, so each item has its
        // own allocation; items stored by value would move when the vector reallocates.
        std::vector<std::unique_ptr<FakeItem>> items;
        for (const ItemSpec& spec : c.items) {
            items.push_back(std::make_unique<FakeItem>(QSize(spec.width, spec.height), spec.start,
                                                       spec.group, spec.column, spec.newRow));
            manager->AddItem(items.back().get());
        }
        // A null item must leave the other places and the extent unchanged. In the cases without
        // items it is the only thing added.
        manager->AddItem(nullptr);

        manager->DoLayout();

        std::vector<QPoint> positions;
        for (const auto& item : items) positions.push_back(item->m_position);
        EXPECT_EQ(positions, c.positions);
        // The list has one element because one DoLayout must set the scroll size exactly once,
        // even without items.
        EXPECT_EQ(view.m_scrollSizes, std::vector<QSize>{c.extent});
    }
}

// The first extent is 100 + 50 by 100 + 20, so 150 by 120. At (0, 0) the item needs only 50 by 20,
// yet the second layout must report 150 by 120 again.
TEST(LayoutManagerTest, DummyExtentOnlyGrowsBetweenLayouts) {
    FakeViewLayout view;
    CDummyLayout manager;
    manager.SetView(&view);
    FakeItem item(QSize(50, 20), QPoint(100, 100), 0, 0, true);
    manager.AddItem(&item);
    manager.DoLayout();
    item.m_position = QPoint(0, 0);
    manager.DoLayout();
    EXPECT_EQ(view.m_scrollSizes, (std::vector<QSize>{{150, 120}, {150, 120}}));
}

// The divider is a real window, so it needs a view with a panel.
class DividerTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes googletest skip the test body, so the tests can use the
    // view's window without checking it.
    void SetUp() override { ASSERT_NE(m_view.Create(&m_parent), nullptr); }

    // QFrame subclasses placed directly on the panel count too, so the result is the number of
    // dividers only while the panel holds no other frames.
    qsizetype FrameCount() {
        return m_view.GetWindow()->findChildren<QFrame*>(Qt::FindDirectChildrenOnly).size();
    }

    QWidget m_parent;
    CGenericApplicationView m_view;
};

// The left item ends at 8 + 100 = 108 and the right column starts at 140, so the line at 124
// stands halfway across the gap.
TEST_F(DividerTest, EtchedLineOfOnePixelBetweenTheColumns) {
    CDoubleColumnLayout manager;
    manager.SetView(&m_view);
    manager.SetVerticalDivider(true);
    FakeItem left(QSize(100, 20), {}, 0, 0, true);
    FakeItem right(QSize(50, 60), {}, 0, 1, false);
    manager.AddItem(&left);
    manager.AddItem(&right);

    manager.DoLayout();

    QFrame* divider = manager.GetDividerWindow();
    ASSERT_NE(divider, nullptr);
    EXPECT_EQ(divider->parentWidget(), m_view.GetWindow());
    EXPECT_EQ(divider->frameShape(), QFrame::VLine);
    EXPECT_EQ(divider->frameShadow(), QFrame::Sunken);
    // x = widest left item + 24, from the top margin to the lower column's end (8 + 60 + 8).
    EXPECT_EQ(divider->geometry(), QRect(124, 8, 1, 68));
    // The parent widget is never shown, so isVisible() would be false here; isVisibleTo asks only
    // whether the line is hidden within the panel.
    EXPECT_TRUE(divider->isVisibleTo(m_view.GetWindow()));
    EXPECT_EQ(FrameCount(), 1);

    // A second layout moves the line instead of drawing another one.
    right.m_size = QSize(50, 100);
    // The right column now ends at 8 + 100 + 8 = 116, which makes the height 116 - 8 = 108. The
    // left column is unchanged, so x stays at 124.
    manager.DoLayout();
    EXPECT_EQ(divider->geometry(), QRect(124, 8, 1, 108));
    EXPECT_EQ(FrameCount(), 1);
}

// SetVerticalDivider is not called at all, so this also holds the manager to having no divider by
// default.
TEST_F(DividerTest, NoLineWithoutTheFlag) {
    CDoubleColumnLayout manager;
    manager.SetView(&m_view);
    FakeItem left(QSize(100, 20), {}, 0, 0, true);
    manager.AddItem(&left);
    manager.DoLayout();
    EXPECT_EQ(manager.GetDividerWindow(), nullptr);
    EXPECT_EQ(FrameCount(), 0);
}

// Names must match exactly: a lower-case first letter, a trailing space or an empty name gives no
// manager instead of a default one. The divider flag passed with the single column's name must not
// change which manager is made.
TEST(LayoutManagerFactoryTest, MakesTheManagerNamedAndSetsItUp) {
    const struct {
        const char* name;
        bool divider;
        const char* expected;  // null: no manager
    } cases[] = {
        {"SingleColumnLayout", true, "single"},
        {"DoubleColumnLayout", true, "double"},
        {"DoubleColumnLayout", false, "double"},
        {"DummyLayout", false, "dummy"},
        {"singleColumnLayout", false, nullptr},
        {"DummyLayout ", false, nullptr},
        {"", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeViewLayout view;
        std::unique_ptr<ILayoutManager> manager =
            CLayoutManagerFactory::Instance().CreateLayoutManager(QString::fromLatin1(c.name),
                                                                  &view, c.divider);
        if (!c.expected) {
            EXPECT_EQ(manager, nullptr);
            continue;
        }
        ASSERT_NE(manager, nullptr);
        const QString expected = QString::fromLatin1(c.expected);
        // Each cast is checked for null as well as for success, so the manager has to be of the
        // named type and of neither other one.
        EXPECT_EQ(dynamic_cast<CSingleColumnLayout*>(manager.get()) != nullptr,
                  expected == "single");
        EXPECT_EQ(dynamic_cast<CDummyLayout*>(manager.get()) != nullptr, expected == "dummy");
        auto* doubleColumn = dynamic_cast<CDoubleColumnLayout*>(manager.get());
        EXPECT_EQ(doubleColumn != nullptr, expected == "double");
        if (doubleColumn) {
            EXPECT_EQ(doubleColumn->HasVerticalDivider(), c.divider);
        }
        // Set up for the view: the layout reaches its scroll size.
        manager->DoLayout();
        EXPECT_EQ(view.m_scrollSizes.size(), 1u);
    }
    EXPECT_EQ(&CLayoutManagerFactory::Instance(), &CLayoutManagerFactory::Instance());
}

}  // namespace
}  // namespace tavrik
