// What a screen reader is told about the frame areas, read through QAccessible: the status
// bar and the panes that read the state they show, the containers that are panels and not
// windows, the navigation tree's entries, the toolbar buttons' tooltips.
#include "tavrik/controller/fdt_splitter_window.h"
#include "tavrik/controller/navigation_area_impl.h"
#include "tavrik/controller/resource_library.h"
#include "tavrik/controller/status_area_impl.h"
#include "tavrik/controller/toolbar_area_impl.h"
#include "tests/common/qstring_printer.h"
#include "tests/support/fake_text_resource.h"
#include "tests/support/mock_ui_controller.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QFrame>
#include <QIcon>
#include <QLineEdit>
#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <QPixmap>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace tavrik {
namespace {

using testing::FakeTextResource;
using testing::MockUIController;

// Takes the interface fresh on each call. A null widget or a missing interface gives the
// placeholder text, so a failed lookup shows up as a readable mismatch and not as a crash.
QString Name(QWidget* widget) {
    QAccessibleInterface* face = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    return face ? face->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

// The placeholder matters more here: several cases expect an empty description, and a missing pane
// that returned an empty string would pass them unnoticed.
QString Description(QWidget* widget) {
    QAccessibleInterface* face = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    return face ? face->text(QAccessible::Description) : QStringLiteral("<no interface>");
}

class StatusPaneAccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        AcquireIcons();
        m_parent = std::make_unique<QWidget>();
        ASSERT_NE(m_area.Create(m_parent.get()), nullptr);
        // Shown, so that only what a pane shows decides whether the reader meets it.
        m_parent->show();
        for (unsigned int number = 0; number <= 26; ++number)
            m_texts.SetUiText(number, QStringLiteral("text %1").arg(number));
        // Words that look like markup, which the pane's tooltip carries escaped.
        m_texts.SetUiText(25, QStringLiteral("changed <b>in</b> the device"));
        m_area.SetTextResource(&m_texts);
    }
    void TearDown() override {
        m_parent.reset();
        ReleaseIcons();
    }

    // Turns a zero-based pane index into the frame's object name by adding kFirstPaneId. Gives
    // null when there is no such frame, which Name and Description report as their placeholder.
    QWidget* PaneFrame(int index) const {
        return m_area.GetWindow()->findChild<QFrame*>(
            QStringLiteral("pane%1").arg(CStatusArea::kFirstPaneId + index));
    }

    std::unique_ptr<QWidget> m_parent;
    // Declared before m_area and so destroyed after it, which keeps the pointer given to
    // SetTextResource valid for the area's whole life.
    FakeTextResource m_texts;
    CStatusArea m_area;
};

// The panes as a reader finds them: the children of the status bar.
TEST_F(StatusPaneAccessibilityTest, TheAreaIsAStatusBarOfPanesThatReadWhatTheyShow) {
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(m_area.GetWindow());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::StatusBar);
    ASSERT_EQ(bar->childCount(), CStatusArea::kPaneCount);
    const auto pane = [bar](int index) { return bar->child(index); };
    for (int index = 0; index < CStatusArea::kPaneCount; ++index) {
        SCOPED_TRACE(index);
        ASSERT_NE(pane(index), nullptr);
        EXPECT_EQ(pane(index)->object(), PaneFrame(index));
        EXPECT_EQ(pane(index)->role(), QAccessible::StaticText);
        // What the pane's own labels show is in its name; the reader meets no bare picture.
        EXPECT_EQ(pane(index)->childCount(), 0);
        // Nothing shown yet: nothing to read, not even what the pane is for.
        EXPECT_EQ(pane(index)->text(QAccessible::Name), QString());
        EXPECT_TRUE(pane(index)->state().invisible);
    }

    const struct {
        const char* what;
        std::function<void(CStatusArea&)> show;
        int pane;
        const char* name;
    } kCases[] = {
        // Panes that show words read them.
        {"online", [](CStatusArea& a) { a.SetConnectionState(0); }, 0, "text 0"},
        {"offline", [](CStatusArea& a) { a.SetConnectionState(1); }, 0, "text 1"},
        {"data set locked", [](CStatusArea& a) { a.SetDataSource(2); }, 2, "text 9"},
        {"status text", [](CStatusArea& a) { a.SetStatusText("Ready & <waiting>"); }, 8,
         "Ready & <waiting>"},
        // Panes that show only an icon read what it means, in their tooltip's words.
        {"valid modification", [](CStatusArea& a) { a.SetDataSetState(1); }, 3, "text 3"},
        {"all data loaded", [](CStatusArea& a) { a.SetDataSetState(3); }, 3, "text 5"},
        {"communicating", [](CStatusArea& a) { a.SetCommunicating(true); }, 1, "text 7"},
        {"modified in device", [](CStatusArea& a) { a.SetModifiedInDevice(true); }, 4,
         "changed <b>in</b> the device"},
        {"direct mode", [](CStatusArea& a) { a.SetDirectMode(true); }, 5, "text 26"},
        {"outside its limits", [](CStatusArea& a) { a.SetDiagnosisState(3); }, 6, "text 15"},
        {"maintenance required", [](CStatusArea& a) { a.SetDiagnosisState(4); }, 6, "text 16"},
        // A pane cleared of its state, or showing an icon with no words, reads nothing.
        {"going online", [](CStatusArea& a) { a.SetConnectionState(2); }, 0, ""},
        {"no data source", [](CStatusArea& a) { a.SetDataSource(0); }, 2, ""},
        {"not modified", [](CStatusArea& a) { a.SetModifiedInDevice(false); }, 4, ""},
        {"no direct mode", [](CStatusArea& a) { a.SetDirectMode(false); }, 5, ""},
        {"no diagnosis", [](CStatusArea& a) { a.SetDiagnosisState(0); }, 6, ""},
        {"no status text", [](CStatusArea& a) { a.SetStatusText(QString()); }, 8, ""},
    };
    // In order: each state replaces what its pane showed before.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        c.show(m_area);
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(pane(c.pane)->text(QAccessible::Name), name);
        EXPECT_EQ(bool(pane(c.pane)->state().invisible), name.isEmpty());
    }
    // The pane that is never written stays out of the reader's way.
    EXPECT_TRUE(pane(7)->state().invisible);
}

TEST_F(StatusPaneAccessibilityTest, TheDtmsStateXmlChangesWhatThePanesRead) {
    m_area.UpdateUI(1, QStringLiteral("<Status state='Online' dataSetState='invalidModified'/>"));
    EXPECT_EQ(Name(PaneFrame(0)), QStringLiteral("text 0"));
    EXPECT_EQ(Name(PaneFrame(3)), QStringLiteral("text 4"));
    m_area.UpdateUI(1, QStringLiteral("<Status state='Offline' dataSetState='default'/>"));
    EXPECT_EQ(Name(PaneFrame(0)), QStringLiteral("text 1"));
    EXPECT_EQ(Name(PaneFrame(3)), QStringLiteral("text 6"));
}

// Everything a reader reaches below a window, the window's own interface first.
std::vector<QAccessibleInterface*> AccessibleTree(QWidget* window) {
    std::vector<QAccessibleInterface*> found;
    std::vector<QAccessibleInterface*> pending = {QAccessible::queryAccessibleInterface(window)};
    while (!pending.empty()) {
        QAccessibleInterface* face = pending.back();
        pending.pop_back();
        if (!face) continue;
        found.push_back(face);
        for (int i = face->childCount() - 1; i >= 0; --i) pending.push_back(face->child(i));
    }
    return found;
}

// A reader takes whatever calls itself a frame for a window and ends its review there.
TEST(ContainerAccessibilityTest, OnlyTheWindowIsAWindowToTheReader) {
    QWidget window;
    CFdtSplitterWindow splitter;
    QWidget* splitterWindow = splitter.Create(&window);
    ASSERT_NE(splitterWindow, nullptr);
    CNavigationArea navigation;
    navigation.Create(splitterWindow);
    navigation.AddItem(1, QStringLiteral("Device"), nullptr, nullptr);
    auto* view = new QWidget(splitterWindow);
    auto* box = new QFrame(view);
    box->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* line = new QFrame(view);
    line->setFrameShape(QFrame::VLine);
    auto* field = new QLineEdit(box);
    splitter.SetPane(CFdtSplitterWindow::kLeftPane, navigation.GetWindow());
    splitter.SetPane(CFdtSplitterWindow::kRightPane, view);
    CStatusArea status;
    status.Create(&window);
    window.show();

    const std::vector<QAccessibleInterface*> tree = AccessibleTree(&window);
    const auto reached = [&tree](QObject* object) {
        return std::any_of(tree.begin(), tree.end(),
                           [object](QAccessibleInterface* face) { return face->object() == object; });
    };
    for (QObject* object : std::initializer_list<QObject*>{splitterWindow, box, line, field,
                                                            navigation.GetWindow(),
                                                            status.GetWindow()})
        EXPECT_TRUE(reached(object)) << object->objectName().toStdString();
    for (size_t i = 1; i < tree.size(); ++i) {
        const QAccessible::Role role = tree[i]->role();
        EXPECT_TRUE(role != QAccessible::Border && role != QAccessible::Window &&
                    role != QAccessible::Dialog)
            << tree[i]->object()->metaObject()->className() << " "
            << tree[i]->object()->objectName().toStdString() << " role " << role;
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(splitterWindow)->role(), QAccessible::Pane);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(box)->role(), QAccessible::Pane);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(line)->role(), QAccessible::Separator);

    // A frame that is a window of its own stays one.
    QFrame framedWindow;
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&framedWindow)->role(), QAccessible::Border);
}

// The tree's cell a reader is told of when the current entry changes: the focused one.
QString FocusedCell(QAccessibleInterface* tree) {
    for (int i = 0; i < tree->childCount(); ++i) {
        QAccessibleInterface* cell = tree->child(i);
        if (cell && cell->state().focused) return cell->text(QAccessible::Name);
    }
    return QStringLiteral("<none>");
}

TEST(NavigationAccessibilityTest, EveryArrowKeyLandsOnANamedEntry) {
    QWidget window;
    CNavigationArea navigation;
    ::testing::NiceMock<MockUIController> controller;
    navigation.SetController(&controller);
    QTreeWidget* tree = static_cast<QTreeWidget*>(navigation.Create(&window));
    const TreeItem device = navigation.AddItem(1, QStringLiteral("Device"), nullptr, nullptr)->item;
    navigation.AddItem(2, QStringLiteral("Inputs"), device, nullptr);
    navigation.AddItem(3, QStringLiteral("Outputs & alarms"), device, nullptr);
    navigation.AddItem(4, QStringLiteral("Service"), nullptr, nullptr);
    navigation.ExpandAll();
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    tree->setFocus();
    ASSERT_TRUE(navigation.SelectViewItem(1));

    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(tree);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Tree);
    // The hidden header's one cell, which a reader still finds, names the tree.
    ASSERT_NE(face->child(0), nullptr);
    EXPECT_EQ(face->child(0)->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(face->child(0)->text(QAccessible::Name), QStringLiteral("Navigation"));

    EXPECT_EQ(FocusedCell(face), QStringLiteral("Device"));
    const struct {
        Qt::Key key;
        const char* entry;
    } kSteps[] = {{Qt::Key_Down, "Inputs"},   {Qt::Key_Down, "Outputs & alarms"},
                  {Qt::Key_Down, "Service"},  {Qt::Key_Down, "Service"},
                  {Qt::Key_Up, "Outputs & alarms"}, {Qt::Key_Home, "Device"}};
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.entry);
        QTest::keyClick(tree, step.key);
        EXPECT_EQ(FocusedCell(face), QString::fromUtf8(step.entry));
        ASSERT_NE(tree->currentItem(), nullptr);
        EXPECT_TRUE(tree->currentItem()->isSelected());
    }
}

class ToolbarAccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_window = m_area.Create(&m_parent);
        ASSERT_NE(m_window, nullptr);
        m_area.SetController(&m_controller);
        m_texts.SetUiText(27, QStringLiteral("Not now"));
        m_area.SetTextResource(&m_texts);
    }

    // Finds a button by its object name, "tool" followed by the command id, and gives null when
    // there is none.
    QToolButton* Tool(int commandId) const {
        return m_window->findChild<QToolButton*>(QStringLiteral("tool%1").arg(commandId));
    }

    // The pixmap is filled because a newly constructed QPixmap has undefined content.
    static QIcon Icon() {
        QPixmap pixmap(16, 15);
        pixmap.fill(Qt::red);
        return QIcon(pixmap);
    }

    QWidget m_parent;
    ::testing::NiceMock<MockUIController> m_controller;
    FakeTextResource m_texts;
    // Declared after the parent, controller and texts, so it is destroyed before the objects it
    // was given pointers to.
    CToolbarArea m_area;
    QWidget* m_window = nullptr;
};

TEST_F(ToolbarAccessibilityTest, ButtonsAreDescribedByTheirTooltips) {
    // The third argument sets the starting state seen below: with 2 the button describes its own
    // tooltip, with 9 it answers with text 27 until EnableButton turns it on.
    m_area.AddIconButton(1, Icon(), 2, QStringLiteral("Read <all> from the device"));
    m_area.AddIconButton(2, Icon(), 9, QStringLiteral("Never enabled"));
    // 250 x and 9 y make 259 characters. The expected result keeps 250 x and 5 y, then adds three
    // dots, 258 in all. The change of letter just before the cut shows exactly how many characters
    // were kept.
    m_area.AddIconButton(3, Icon(), 2,
                         QString(250, QLatin1Char('x')) + QStringLiteral("yyyyyyyyy"));
    ASSERT_NE(Tool(1), nullptr);
    EXPECT_EQ(Description(Tool(1)), QStringLiteral("Read <all> from the device"));
    // A button that does nothing says why, as its tooltip does.
    EXPECT_EQ(Description(Tool(2)), QStringLiteral("Not now"));
    // Cut as the tooltip is.
    EXPECT_EQ(Description(Tool(3)), QString(250, QLatin1Char('x')) + QStringLiteral("yyyyy..."));

    // Disabling swaps the description for text 27, and enabling must bring back the original
    // words, so the button has to keep them meanwhile.
    m_area.EnableButton(1, false);
    EXPECT_EQ(Description(Tool(1)), QStringLiteral("Not now"));
    m_area.EnableButton(1, true);
    EXPECT_EQ(Description(Tool(1)), QStringLiteral("Read <all> from the device"));
    m_area.EnableButton(2, true);
    EXPECT_EQ(Description(Tool(2)), QStringLiteral("Never enabled"));

    // An icon is all a button shows; its words name it, enabled or not.
    for (const int id : {1, 2}) {
        const QAccessibleInterface* face = QAccessible::queryAccessibleInterface(Tool(id));
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->text(QAccessible::Name),
                  id == 1 ? QStringLiteral("Read <all> from the device")
                          : QStringLiteral("Never enabled"));
    }
    // Unlike the description, which becomes "Not now" in this state, the name must not change when
    // the button is disabled.
    m_area.EnableButton(1, false);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Tool(1))->text(QAccessible::Name),
              QStringLiteral("Read <all> from the device"));
}

}  // namespace
}  // namespace tavrik
