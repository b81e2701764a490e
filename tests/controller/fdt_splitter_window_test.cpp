// The splitter: where the divider goes, that it keeps its share of the width, that a drag
// moves it only on release and a double click not at all, and the single-pane mode.
#include "tavrik/controller/fdt_splitter_window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRubberBand>
#include <QWidget>

#include <gtest/gtest.h>

namespace tavrik {
namespace {

// Drives a real splitter inside a shown parent and reads each outcome back from the widgets'
// geometry as well as from GetSplitterPos(). The fixture creates the window, gives it two panes
// and sizes it so that 400 pixels are left for them beside the bar. Positions count from the left
// edge of the contents rectangle, and mouse events go straight to the bar. Two tests build their
// own splitter: one sets a position before there is any width, the other destroys window and
// object in both orders.
class FdtSplitterWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_parent.resize(600, 300);
        m_parent.show();
        m_window = m_splitter.Create(&m_parent);
        ASSERT_NE(m_window, nullptr);
        m_left = new QWidget(m_window);
        m_right = new QWidget(m_window);
        m_splitter.SetPane(CFdtSplitterWindow::kLeftPane, m_left);
        m_splitter.SetPane(CFdtSplitterWindow::kRightPane, m_right);
        m_left->show();
        m_right->show();
        Resize(404);
        m_bar = m_window->findChild<QWidget*>("FdtSplitterBar");
        ASSERT_NE(m_bar, nullptr);
    }

    // Gives the splitter a client area `clientWidth` wide.
    void Resize(int clientWidth) {
        // setGeometry() includes the frame while the tests think in client width, so the frame's
        // share is measured and added.
        const int frame = m_window->width() - m_window->contentsRect().width();
        m_window->setGeometry(0, 0, clientWidth + frame, 200);
    }
    // The width the two panes share. It turns negative when the client area is narrower than the
    // bar.
    int Available() const {
        return m_window->contentsRect().width() - CFdtSplitterWindow::kBarWidth;
    }

    // `x` is relative to the bar and may lie outside it, as in a real drag. `buttons` is the state
    // after the event, so a release passes NoButton there.
    void SendMouse(QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons buttons) {
        const QPointF local(x, 5);
        QMouseEvent event(type, local, m_bar->mapToGlobal(local), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(m_bar, &event);
    }
    QRubberBand* Tracker() const { return m_window->findChild<QRubberBand*>(); }

    QWidget m_parent;
    // Declared after m_parent and so destroyed before it, while the window still exists.
    CFdtSplitterWindow m_splitter;
    QWidget* m_window = nullptr;
    QWidget* m_left = nullptr;
    QWidget* m_right = nullptr;
    QWidget* m_bar = nullptr;
};

TEST_F(FdtSplitterWindowTest, DividerStartsInTheMiddleAndStaysWithinThePanes) {
    EXPECT_EQ(m_splitter.GetSplitterPos(), 200);
    EXPECT_EQ(m_left->width(), 200);
    EXPECT_EQ(m_bar->x() - m_window->contentsRect().left(), 200);
    // QRect::right() is the last column inside the rectangle, hence the + 1 for the next free one.
    EXPECT_EQ(m_right->x(), m_bar->geometry().right() + 1);
    EXPECT_EQ(m_right->geometry().right(), m_window->contentsRect().right());

    // A negative request means the middle, 400 / 2 = 200, while 0 is a real position and 5000 is
    // cut to the 400 available. The -40 case follows one that left 400, so the middle is chosen
    // anew there and not merely kept.
    const struct {
        int requested;
        int expected;
    } cases[] = {{120, 120}, {-1, 200}, {0, 0}, {400, 400}, {5000, 400}, {-40, 200}};
    for (const auto& c : cases) {
        m_splitter.SetSplitterPos(c.requested);
        EXPECT_EQ(m_splitter.GetSplitterPos(), c.expected) << c.requested;
        EXPECT_EQ(m_left->width(), c.expected) << c.requested;
    }
}

TEST_F(FdtSplitterWindowTest, DividerKeepsItsProportionOnResize) {
    m_splitter.SetSplitterPos(100);  // a quarter of 400
    // The panes get 800, 200, 0, -2, 1600 and 400 pixels, so the divider goes to 200 and 50, then
    // to 400 and 100. The two widths without room come in between to show that the quarter
    // survives them.
    const int widths[] = {804, 204, 4, 2, 1604, 404};
    for (int width : widths) {
        Resize(width);
        const int available = Available();
        if (available > 0) {
            EXPECT_EQ(m_splitter.GetSplitterPos(), available / 4) << width;
            EXPECT_EQ(m_left->width(), available / 4) << width;
        }
    }
    // Collapsing to no room at all did not lose the proportion.
    EXPECT_EQ(m_splitter.GetSplitterPos(), 100);
}

TEST(FdtSplitterWindowStartTest, PositionSetBeforeTheFirstSizeIsPlacedThen) {
    QWidget parent;
    parent.resize(1000, 200);
    parent.show();
    CFdtSplitterWindow splitter;
    QWidget* window = splitter.Create(&parent);
    // Leaves no room at all, so 150 has to be remembered until the next resize gives the panes 400
    // pixels.
    window->resize(0, 0);
    splitter.SetSplitterPos(150);
    window->resize(
        400 + window->width() - window->contentsRect().width() + CFdtSplitterWindow::kBarWidth,
        100);
    EXPECT_EQ(splitter.GetSplitterPos(), 150);
    // 150 of 400 is the proportion by now, so 800 pixels give 300.
    window->resize(window->width() + 400, 100);
    EXPECT_EQ(splitter.GetSplitterPos(), 300);
}

TEST_F(FdtSplitterWindowTest, DragMovesTheDividerOnlyOnRelease) {
    m_splitter.SetSplitterPos(200);
    SendMouse(QEvent::MouseButtonPress, 1, Qt::LeftButton, Qt::LeftButton);
    SendMouse(QEvent::MouseMove, 51, Qt::NoButton, Qt::LeftButton);
    SendMouse(QEvent::MouseMove, 81, Qt::NoButton, Qt::LeftButton);

    EXPECT_EQ(m_splitter.GetSplitterPos(), 200);
    EXPECT_EQ(m_left->width(), 200);
    ASSERT_NE(Tracker(), nullptr);
    EXPECT_TRUE(Tracker()->isVisible());
    // Pressed at 1 and moved to 81 is a shift of 80, so the band stands at 200 + 80. Only the
    // distance from the press point counts, not the stop at 51.
    EXPECT_EQ(Tracker()->x() - m_window->contentsRect().left(), 280);

    SendMouse(QEvent::MouseButtonRelease, 81, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(m_splitter.GetSplitterPos(), 280);
    EXPECT_EQ(m_left->width(), 280);
    EXPECT_EQ(m_right->x(), m_bar->geometry().right() + 1);
    EXPECT_FALSE(Tracker()->isVisible());

    // The dragged position is the new proportion (280 of 400).
    Resize(804);
    EXPECT_EQ(m_splitter.GetSplitterPos(), 560);
}

TEST_F(FdtSplitterWindowTest, DragBeyondTheEdgeStopsAtThePane) {
    SendMouse(QEvent::MouseButtonPress, 2, Qt::LeftButton, Qt::LeftButton);
    SendMouse(QEvent::MouseMove, -900, Qt::NoButton, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, -900, Qt::LeftButton, Qt::NoButton);
    // The plain sum is 200 - 902 = -702. It has to be cut to 0 and not taken as a negative
    // request, which would put the divider back at 200.
    EXPECT_EQ(m_splitter.GetSplitterPos(), 0);
}

TEST_F(FdtSplitterWindowTest, DoubleClickOnTheBarChangesNothing) {
    m_splitter.SetSplitterPos(90);
    const QRect leftBefore = m_left->geometry();
    const QRect rightBefore = m_right->geometry();
    // Qt reports a double click in this order, with the second press arriving as
    // MouseButtonDblClick. The first pair is also a drag of zero length, which must leave 90 in
    // place.
    SendMouse(QEvent::MouseButtonPress, 2, Qt::LeftButton, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, 2, Qt::LeftButton, Qt::NoButton);
    SendMouse(QEvent::MouseButtonDblClick, 2, Qt::LeftButton, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, 2, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(m_splitter.GetSplitterPos(), 90);
    EXPECT_EQ(m_left->geometry(), leftBefore);
    EXPECT_EQ(m_right->geometry(), rightBefore);
}

TEST_F(FdtSplitterWindowTest, SinglePaneModeShowsTheRightPaneAlone) {
    m_splitter.SetSplitterPos(120);
    // Hidden beforehand, so the mode has to show the pane itself.
    m_right->hide();
    m_splitter.SetSinglePaneMode(CFdtSplitterWindow::kRightPane);
    EXPECT_EQ(m_splitter.GetSinglePaneMode(), CFdtSplitterWindow::kRightPane);
    EXPECT_FALSE(m_left->isVisible());
    EXPECT_TRUE(m_right->isVisible());
    EXPECT_FALSE(m_bar->isVisible());
    EXPECT_EQ(m_right->geometry(), m_window->contentsRect());

    m_splitter.SetSinglePaneMode(CFdtSplitterWindow::kNoPane);
    EXPECT_EQ(m_splitter.GetSinglePaneMode(), CFdtSplitterWindow::kNoPane);
    EXPECT_TRUE(m_left->isVisible());
    EXPECT_TRUE(m_bar->isVisible());
    EXPECT_EQ(m_left->width(), 120);
    EXPECT_EQ(m_right->x(), m_bar->geometry().right() + 1);
}

TEST_F(FdtSplitterWindowTest, PanesAreReplacedAndBadPaneNumbersIgnored) {
    QWidget other;  // not yet a child: the splitter adopts it
    m_splitter.SetPane(CFdtSplitterWindow::kRightPane, &other);
    EXPECT_EQ(m_splitter.GetPane(CFdtSplitterWindow::kRightPane), &other);
    EXPECT_EQ(other.parentWidget(), m_window);
    EXPECT_EQ(other.x(), m_bar->geometry().right() + 1);

    m_splitter.SetPane(2, m_left);
    m_splitter.SetSinglePaneMode(5);
    EXPECT_EQ(m_splitter.GetPane(2), nullptr);
    EXPECT_EQ(m_splitter.GetSinglePaneMode(), CFdtSplitterWindow::kNoPane);

    // A pane whose window is gone is simply empty.
    delete m_left;
    m_left = nullptr;
    EXPECT_EQ(m_splitter.GetPane(CFdtSplitterWindow::kLeftPane), nullptr);
    // The layout has to cope with an empty left pane and must not reach the deleted widget.
    m_splitter.UpdateLayout();
    // A parent widget deletes its children, so this stack object is taken out of the tree by hand.
    other.setParent(nullptr);
}

TEST(FdtSplitterWindowLifetimeTest, WindowOutlivingTheObjectIsHarmless) {
    QWidget parent;
    parent.show();
    QWidget* window = nullptr;
    {
        CFdtSplitterWindow splitter;
        window = splitter.Create(&parent);
        EXPECT_EQ(splitter.GetWindow(), window);
    }
    window->resize(300, 100);  // must not reach the destroyed object
    {
        CFdtSplitterWindow splitter;
        splitter.Create(&parent);
        // The reverse order: the window goes first, and the object must notice, accept calls
        // without it and be destroyed without it.
        delete splitter.GetWindow();
        EXPECT_EQ(splitter.GetWindow(), nullptr);
        splitter.SetSplitterPos(10);
        splitter.UpdateLayout();
    }
}

}  // namespace
}  // namespace tavrik
