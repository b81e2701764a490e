// Tab and Shift+Tab between registered areas, on real widgets in a shown window. Every area
// is fenced by an unregistered line edit in Qt's own focus chain, so a move that the filter
// does not make lands on a fence instead of the expected area.
#include "tavrik/controller/keyboard_navigation.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace tavrik {
namespace {

class KeyboardNavigationTest : public ::testing::Test {
public:
    void SetUp() override { Build(); }
    void TearDown() override { TearDownWindow(); }

    void Build() {
        m_window = std::make_unique<QWidget>();
        QWidget* window = m_window.get();
        auto* layout = new QHBoxLayout(window);
        // Creation order is Qt's focus-chain order: fence, tree, fence, view, fence, action, fence.
        layout->addWidget(new QLineEdit(window));
        m_tree = new QTreeWidget(window);  // the navigation tree is a member on its own
        layout->addWidget(m_tree);
        layout->addWidget(new QLineEdit(window));
        m_view = new QWidget(window);
        auto* viewLayout = new QHBoxLayout(m_view);
        m_viewFirst = new QLineEdit(m_view);
        m_viewLast = new QLineEdit(m_view);
        viewLayout->addWidget(m_viewFirst);
        viewLayout->addWidget(m_viewLast);
        layout->addWidget(m_view);
        layout->addWidget(new QLineEdit(window));
        m_action = new QWidget(window);
        auto* actionLayout = new QHBoxLayout(m_action);
        m_actionFirst = new QPushButton("Help", m_action);
        m_actionLast = new QPushButton("Cancel", m_action);
        actionLayout->addWidget(m_actionFirst);
        actionLayout->addWidget(m_actionLast);
        layout->addWidget(m_action);
        layout->addWidget(new QLineEdit(window));

        ASSERT_TRUE(RegisterTabWindow(Key(), 0, m_tree));
        ASSERT_TRUE(RegisterTabWindow(Key(), 1, m_view));
        ASSERT_TRUE(RegisterTabWindow(Key(), 2, m_action));

        window->show();
        QApplication::setActiveWindow(window);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    void TearDownWindow() {
        for (unsigned int member = 0; member < 5; ++member) UnregisterTabWindow(Key(), member);
        EXPECT_FALSE(IsKeyboardFilterInstalled());
        m_window.reset();
    }

    KeyboardGroupKey Key() const { return this; }

    // Focuses `from`, sends the key to it and answers where the focus went.
    QWidget* Press(QWidget* from, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        from->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(QApplication::focusWidget(), from);
        QTest::keyClick(from, key, modifiers);
        return QApplication::focusWidget();
    }

    std::unique_ptr<QWidget> m_window;
    QWidget* m_tree = nullptr;
    QWidget* m_view = nullptr;
    QWidget* m_viewFirst = nullptr;
    QWidget* m_viewLast = nullptr;
    QWidget* m_action = nullptr;
    QWidget* m_actionFirst = nullptr;
    QWidget* m_actionLast = nullptr;
};

TEST_F(KeyboardNavigationTest, TabMovesBetweenAreasAtTheirBoundaries) {
    const struct {
        const char* name;
        QWidget* from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QWidget* expected;
    } cases[] = {
        // Members 3 and 4 are empty: forward from member 2 wraps to member 0.
        {"action last, Tab", m_actionLast, Qt::Key_Tab, Qt::NoModifier, m_tree},
        {"tree, Shift+Tab", m_tree, Qt::Key_Backtab, Qt::ShiftModifier, m_actionLast},
        {"tree, Tab", m_tree, Qt::Key_Tab, Qt::NoModifier, m_viewFirst},
        {"view last, Tab", m_viewLast, Qt::Key_Tab, Qt::NoModifier, m_actionFirst},
        {"action first, Shift+Tab", m_actionFirst, Qt::Key_Backtab, Qt::ShiftModifier, m_viewLast},
        {"view first, Shift+Tab", m_viewFirst, Qt::Key_Backtab, Qt::ShiftModifier, m_tree},
        // Inside an area Qt's own handling moves the focus.
        {"action first, Tab", m_actionFirst, Qt::Key_Tab, Qt::NoModifier, m_actionLast},
        {"view last, Shift+Tab", m_viewLast, Qt::Key_Backtab, Qt::ShiftModifier, m_viewFirst},
        // Ctrl+Tab belongs to the widget (tab pages); the filter never moves it.
        {"action last, Ctrl+Tab", m_actionLast, Qt::Key_Tab, Qt::ControlModifier, m_actionLast},
        {"tree, Ctrl+Shift+Tab", m_tree, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier,
         m_tree},
    };
    for (const auto& c : cases) EXPECT_EQ(Press(c.from, c.key, c.modifiers), c.expected) << c.name;
}

TEST_F(KeyboardNavigationTest, AreasThatCannotTakeTheFocusAreSkipped) {
    const struct {
        const char* name;
        void (*change)(KeyboardNavigationTest&);
        QWidget* KeyboardNavigationTest::*from;
        Qt::Key key;
        QWidget* KeyboardNavigationTest::*expected;
    } cases[] = {
        {"hidden view", [](KeyboardNavigationTest& t) { t.m_view->hide(); },
         &KeyboardNavigationTest::m_tree, Qt::Key_Tab, &KeyboardNavigationTest::m_actionFirst},
        {"disabled view", [](KeyboardNavigationTest& t) { t.m_view->setEnabled(false); },
         &KeyboardNavigationTest::m_tree, Qt::Key_Tab, &KeyboardNavigationTest::m_actionFirst},
        {"view without tab stops",
         [](KeyboardNavigationTest& t) {
             t.m_viewFirst->setFocusPolicy(Qt::ClickFocus);
             t.m_viewLast->setFocusPolicy(Qt::NoFocus);
         },
         &KeyboardNavigationTest::m_actionFirst, Qt::Key_Backtab, &KeyboardNavigationTest::m_tree},
        // The disabled last button no longer counts: the first one is the boundary.
        {"disabled last action button",
         [](KeyboardNavigationTest& t) { t.m_actionLast->setEnabled(false); },
         &KeyboardNavigationTest::m_actionFirst, Qt::Key_Tab, &KeyboardNavigationTest::m_tree},
        // Hidden member 3 between the action area and the wrap.
        {"hidden member 3",
         [](KeyboardNavigationTest& t) {
             auto* extra = new QLineEdit(t.m_window.get());
             extra->hide();
             RegisterTabWindow(t.Key(), 3, extra);
         },
         &KeyboardNavigationTest::m_actionLast, Qt::Key_Tab, &KeyboardNavigationTest::m_tree},
    };
    for (const auto& c : cases) {
        TearDownWindow();  // a fresh window for every case
        Build();
        c.change(*this);
        const Qt::KeyboardModifiers modifiers =
            c.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
        EXPECT_EQ(Press(this->*c.from, c.key, modifiers), this->*c.expected) << c.name;
    }
}

TEST_F(KeyboardNavigationTest, ALoneAreaWrapsInsideItself) {
    UnregisterTabWindow(Key(), 0);
    UnregisterTabWindow(Key(), 1);
    EXPECT_EQ(Press(m_actionLast, Qt::Key_Tab, Qt::NoModifier), m_actionFirst);
    EXPECT_EQ(Press(m_actionFirst, Qt::Key_Backtab, Qt::ShiftModifier), m_actionLast);
}

TEST(KeyboardNavigationRegistryTest, FilterLivesWhileAWindowIsRegistered) {
    int keyA = 0;
    int keyB = 0;
    QWidget first;
    auto* second = new QWidget;

    EXPECT_FALSE(IsKeyboardFilterInstalled());
    EXPECT_FALSE(RegisterTabWindow(&keyA, 5, &first));
    EXPECT_FALSE(IsKeyboardFilterInstalled());

    EXPECT_TRUE(RegisterTabWindow(&keyA, 0, &first));
    EXPECT_TRUE(RegisterTabWindow(&keyB, 4, second));
    EXPECT_TRUE(IsKeyboardFilterInstalled());

    // Out-of-range members and unknown keys change nothing.
    UnregisterTabWindow(&keyA, 7);
    int unknown = 0;
    UnregisterTabWindow(&unknown, 0);
    UnregisterTabWindow(&keyA, 0);
    EXPECT_TRUE(IsKeyboardFilterInstalled()) << "group B still holds a window";

    // A group whose last window went away by itself is removed with its next unregistration.
    EXPECT_TRUE(RegisterTabWindow(&keyB, 1, &first));
    delete second;
    UnregisterTabWindow(&keyB, 1);
    EXPECT_FALSE(IsKeyboardFilterInstalled());

    // The next registration brings the filter back.
    EXPECT_TRUE(RegisterTabWindow(&keyA, 2, &first));
    EXPECT_TRUE(IsKeyboardFilterInstalled());
    UnregisterTabWindow(&keyA, 2);
    EXPECT_FALSE(IsKeyboardFilterInstalled());
}

}  // namespace
}  // namespace tavrik
