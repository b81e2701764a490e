// Balloon tooltips on the offscreen platform: which panels show them, what the balloon looks
// like (rounded, with a tail at the mouse) and what ends it.
#include "tavrik/controller/balloon_tooltip.h"

#include "tests/common/qstring_printer.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <QWidget>

#include <gtest/gtest.h>

namespace tavrik {
namespace {

class BalloonToolTipTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_panel.resize(300, 200);
        m_inner = new QWidget(&m_panel);
        m_inner->setGeometry(0, 0, 300, 200);
        m_button = new QPushButton(QStringLiteral("Reset"), m_inner);
        m_button->setGeometry(20, 20, 100, 30);
        m_button->setToolTip(QStringLiteral("Back to the <b>defaults</b>"));
        m_plain = new QPushButton(QStringLiteral("Plain"), m_inner);
        m_plain->setGeometry(20, 80, 100, 30);
        m_panel.move(QGuiApplication::primaryScreen()->availableGeometry().topLeft() +
                     QPoint(50, 50));
        m_panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_panel));
    }
    void TearDown() override {
        HideBalloonToolTip();
        QToolTip::hideText();
    }

    // Asks `widget` for its tooltip at its centre, as Qt does when the mouse rests there.
    static QPoint AskForToolTip(QWidget* widget) {
        const QPoint local = widget->rect().center();
        const QPoint global = widget->mapToGlobal(local);
        QHelpEvent event(QEvent::ToolTip, local, global);
        QApplication::sendEvent(widget, &event);
        return global;
    }

    static QString BalloonText() {
        QWidget* balloon = ShownBalloonToolTip();
        const auto* label = balloon ? balloon->findChild<QLabel*>() : nullptr;
        return label ? label->text() : QStringLiteral("<no balloon>");
    }

    QWidget m_panel;
    QWidget* m_inner = nullptr;
    QPushButton* m_button = nullptr;
    QPushButton* m_plain = nullptr;
};

TEST_F(BalloonToolTipTest, APanelOfBalloonsShowsItsWidgetsTipsInARoundedBalloon) {
    SetBalloonToolTips(&m_panel, true);
    EXPECT_TRUE(HasBalloonToolTips(&m_panel));
    const QPoint mouse = AskForToolTip(m_button);
    QWidget* balloon = ShownBalloonToolTip();
    ASSERT_NE(balloon, nullptr);
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_EQ(BalloonText(), QStringLiteral("Back to the <b>defaults</b>"));
    EXPECT_TRUE(balloon->windowFlags().testFlag(Qt::ToolTip));

    // Rounded: the corners lie outside the balloon, the middle of each side inside. The tail
    // comes down to the mouse from above the balloon's body.
    const QRect frame = balloon->geometry();
    const QRegion shape = balloon->mask();
    ASSERT_FALSE(shape.isEmpty());
    const QRect bottom(0, 0, frame.width(), frame.height());
    EXPECT_FALSE(shape.contains(QPoint(0, bottom.bottom())));
    EXPECT_FALSE(shape.contains(QPoint(bottom.right(), bottom.bottom())));
    EXPECT_TRUE(shape.contains(QPoint(bottom.center().x(), bottom.bottom() - 1)));
    EXPECT_TRUE(shape.contains(QPoint(1, bottom.center().y())));
    EXPECT_GT(frame.top(), mouse.y());
    const int tipX = mouse.x() - frame.left();
    EXPECT_TRUE(shape.contains(QPoint(tipX, 1)));
    EXPECT_FALSE(shape.contains(QPoint(0, 1)));

    // A key press ends it, as it ends any tooltip.
    QTest::keyClick(m_button, Qt::Key_Shift);
    EXPECT_EQ(ShownBalloonToolTip(), nullptr);

    // A widget with no tip of its own shows its parent's, and one without either nothing.
    m_inner->setToolTip(QStringLiteral("The outputs"));
    AskForToolTip(m_plain);
    EXPECT_EQ(BalloonText(), QStringLiteral("The outputs"));
    HideBalloonToolTip();
    m_inner->setToolTip(QString());
    AskForToolTip(m_plain);
    EXPECT_EQ(ShownBalloonToolTip(), nullptr);
    EXPECT_FALSE(QToolTip::isVisible());

    // The widget going takes its balloon with it.
    AskForToolTip(m_button);
    ASSERT_NE(ShownBalloonToolTip(), nullptr);
    m_button->hide();
    EXPECT_EQ(ShownBalloonToolTip(), nullptr);
}

TEST_F(BalloonToolTipTest, APlainPanelLeavesItsTipsToQt) {
    SetBalloonToolTips(&m_panel, true);
    SetBalloonToolTips(&m_panel, false);
    EXPECT_FALSE(HasBalloonToolTips(&m_panel));
    AskForToolTip(m_button);
    EXPECT_EQ(ShownBalloonToolTip(), nullptr);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Back to the <b>defaults</b>"));
}

}  // namespace
}  // namespace tavrik
