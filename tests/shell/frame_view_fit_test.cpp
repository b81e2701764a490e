// How large the frame finds its views: a view's own controls with its margins and scroll
// range, a container's pages (a hidden one as well) with the room around them, whatever
// widgets of the frame lie around the views.
#include "shell/frame_view_fit.h"

#include "tavrik/views/view_object_names.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QWidget>

#include <gtest/gtest.h>

namespace tavrik {
namespace {

QWidget* Panel(QWidget* parent, int viewId, const QRect& geometry) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(ViewObjectName(viewId));
    panel->setGeometry(geometry);
    return panel;
}

TEST(FrameViewFitTest, AViewNeedsItsControlsAndItsScrollRangeAContainerItsLargestPage) {
    QWidget control;
    control.resize(600, 400);
    // The frame's own widgets around the views.
    auto* area = new QWidget(&control);
    area->setGeometry(0, 0, 600, 400);

    QWidget* plain = Panel(area, 1, QRect(0, 0, 300, 200));
    (new QLabel(plain))->setGeometry(10, 10, 100, 20);
    // A control's window named as a view would be (its tag) is a control all the same.
    auto* edit = new QLineEdit(plain);
    edit->setObjectName(ViewObjectName(9));
    edit->setGeometry(10, 40, 700, 24);
    auto* far = new QLabel(plain);
    far->setGeometry(2000, 2000, 10, 10);
    far->hide();  // hidden controls take no room

    QWidget* container = Panel(area, 2, QRect(0, 0, 300, 200));
    auto* tabs = new QTabBar(container);
    tabs->setObjectName(TabsObjectName(2));
    tabs->addTab(QStringLiteral("A"));
    tabs->addTab(QStringLiteral("B"));
    tabs->setGeometry(0, 0, 300, 30);
    QWidget* shownPage = Panel(container, 3, QRect(0, 30, 200, 150));
    (new QLabel(shownPage))->setGeometry(5, 5, 400, 50);
    QWidget* otherPage = Panel(container, 4, QRect(0, 30, 200, 150));
    (new QLabel(otherPage))->setGeometry(0, 0, 50, 500);
    otherPage->hide();
    container->hide();

    control.show();
    FrameViewFit fit = MeasureFrameViews(&control);
    EXPECT_EQ(fit.shown, QSize(300, 200));
    // Across, the first view: 710 and its margin of 10. Down, the container: its pages'
    // largest, 500 from the hidden one, and 50 of the container around the page shown (across
    // the pages want 405 + 5 and 100 around them).
    ASSERT_LT(tabs->sizeHint().width(), 510);
    EXPECT_EQ(fit.wanted, QSize(720, 550));

    // A bar the view shows tells the size its layout gave it.
    auto* bar = new QScrollBar(Qt::Horizontal, plain);
    bar->setObjectName(kViewHorizontalScrollBarName);
    bar->setRange(0, 500);
    bar->setGeometry(0, 184, 300, 16);
    bar->show();
    fit = MeasureFrameViews(&control);
    EXPECT_EQ(fit.wanted, QSize(800, 550));

    // No view shown: nothing to measure against.
    plain->hide();
    EXPECT_FALSE(MeasureFrameViews(&control).shown.isValid());
}

}  // namespace
}  // namespace tavrik
