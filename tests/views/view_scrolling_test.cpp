// A view on a screen too small for it: the gallery's two columns in a panel a fraction of their
// size, where every control is reached by scrolling and every field the keyboard reaches
// comes into sight by itself.
#include "tavrik/views/view_object_names.h"

#include "tests/common/qstring_printer.h"
#include "tests/views/layout_test_frame.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace tavrik {
namespace {

using testing::LayoutTestFrame;

QString ReadExample(const char* name) {
    QFile file(QStringLiteral(TAVRIK_SOURCE_DIR "/examples/layouts/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

class ViewScrollingTest : public ::testing::TestWithParam<QSize> {
protected:
    void SetUp() override {
        m_frame.controller.LoadLayoutDescription(ReadExample("gallery.xml"));
        m_frame.controller.ActivateView(1);
        m_panel = m_frame.ViewWindow(1);
        ASSERT_NE(m_panel, nullptr);
        m_panel->resize(GetParam());
        QApplication::setActiveWindow(&m_frame.window);
        m_horizontal = Bar(kViewHorizontalScrollBarName);
        m_vertical = Bar(kViewVerticalScrollBarName);
        ASSERT_NE(m_horizontal, nullptr);
        ASSERT_NE(m_vertical, nullptr);
    }

    QScrollBar* Bar(QLatin1String name) const {
        return m_panel->findChild<QScrollBar*>(name, Qt::FindDirectChildrenOnly);
    }

    // The part of the panel that shows content: all of it less the bars shown.
    QRect Shown() const {
        return QRect(0, 0, m_panel->width() - (m_vertical->isVisible() ? m_vertical->width() : 0),
                     m_panel->height() - (m_horizontal->isVisible() ? m_horizontal->height() : 0));
    }

    QRect InPanel(const QWidget* widget) const {
        return QRect(widget->mapTo(m_panel, QPoint(0, 0)), widget->size());
    }

    LayoutTestFrame m_frame;
    QWidget* m_panel = nullptr;
    QScrollBar* m_horizontal = nullptr;
    QScrollBar* m_vertical = nullptr;
};

TEST_P(ViewScrollingTest, EveryControlWindowLiesWithinTheScrolledRange) {
    ASSERT_TRUE(m_horizontal->isVisible());
    const QRect shown = Shown();
    // At the origin: the content spans what shows plus what the bars scroll over.
    const QRect reachable(0, 0, shown.width() + m_horizontal->maximum(),
                          shown.height() + (m_vertical->isVisible() ? m_vertical->maximum() : 0));
    int windows = 0;
    for (QWidget* window : m_panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (window == m_horizontal || window == m_vertical || window->isHidden()) continue;
        ++windows;
        EXPECT_TRUE(reachable.contains(window->geometry()))
            << window->objectName().toStdString() << " is out of reach";
    }
    EXPECT_GT(windows, 20);
}

TEST_P(ViewScrollingTest, EveryFieldTheTabKeyReachesIsScrolledIntoSight) {
    QWidget* first = m_panel->findChild<QWidget*>(QStringLiteral("nodeId"));
    ASSERT_NE(first, nullptr);
    first->setFocus(Qt::TabFocusReason);
    QStringList seen;
    QStringList cut;
    for (int press = 0; press < 40; ++press) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (!m_panel->isAncestorOf(focus) || seen.contains(focus->objectName())) break;
        seen << focus->objectName();
        if (!Shown().contains(InPanel(focus))) cut << focus->objectName();
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    // The outputs in the right column too, and back on the left.
    EXPECT_TRUE(seen.contains(QStringLiteral("outputs.bit7"))) << seen.join(u' ').toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("reset"))) << seen.join(u' ').toStdString();
    EXPECT_EQ(cut, QStringList());
    // Backwards as well, all the way to the first field.
    for (int press = 0; press < seen.size(); ++press) {
        QWidget* focus = QApplication::focusWidget();
        if (focus == first) break;
        QTest::keyClick(focus, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(Shown().contains(InPanel(QApplication::focusWidget())))
            << QApplication::focusWidget()->objectName().toStdString();
    }
    // A focus set by code (a place restored) leaves the view where it is.
    const QPoint offset(m_horizontal->value(), m_vertical->value());
    m_panel->findChild<QWidget*>(QStringLiteral("reset"))->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(QPoint(m_horizontal->value(), m_vertical->value()), offset);
    first->setFocus(Qt::TabFocusReason);
    // With its label, where there is room for both.
    QWidget* label = m_panel->findChild<QWidget*>(QStringLiteral("nodeId.label"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(Shown().contains(InPanel(label)));
}

// What the view gets of an 800 x 600 screen beside the tree at 1x and of a 1600 x 1200 one at
// 2x, and a narrower one.
INSTANTIATE_TEST_SUITE_P(SmallScreens, ViewScrollingTest,
                         ::testing::Values(QSize(540, 390), QSize(300, 200)));

}  // namespace
}  // namespace tavrik
