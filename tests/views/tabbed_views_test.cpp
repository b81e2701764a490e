// Tabbed containers built from layout descriptions: pages and captions, the page area, which
// page is shown and announced, what the container forwards to its pages, help and focus.
#include "tavrik/views/generic_tabbed_application_view.h"
#include "tavrik/views/generic_tabbed_page.h"
#include "tavrik/views/tabbed_control.h"

#include "tests/common/qstring_printer.h"
#include "tests/views/layout_test_frame.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace tavrik {
namespace {

using testing::FakeLayoutControl;
using testing::LayoutTestFrame;

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Covers what a container has to sort out among its children: text and a foreign element between
// the views, a label, a missing label and an empty one. Control id 1 is on both of the first two
// pages, so control ids are unique only within a page. View 6 gives the tests somewhere to go
// outside the container.
constexpr const char* kTwoPages =
    "<L><NavigationArea><Entry label='tabs' assignedApplicationViewId='5'/>"
    "<Entry label='other' assignedApplicationViewId='6'/></NavigationArea><ApplicationArea>"
    "<TabbedContainer viewId='5' helpContextId='50'>"
    "<GenericView viewId='51' label='First' helpContextId='510'>"
    "<FakeControl id='1' tag='a'/></GenericView>"
    "text<Other/>"
    "<GenericView viewId='52'><FakeControl id='1' tag='b'/><FakeControl id='2' tag='c'/>"
    "</GenericView>"
    "<GenericView viewId='53' label=''/>"
    "</TabbedContainer><GenericView viewId='6'/></ApplicationArea></L>";

// Each test starts with page 0 selected and the announcements from loading still in the model's
// log, so tests that check the log empty it with TakeLog first.
class TabbedViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_frame.controller.LoadLayoutDescription(S(kTwoPages));
        // The cast also checks that view 5 was built as a tabbed container. The two asserts end
        // the test here, before the helpers dereference the container and its pages without a
        // check.
        m_container = dynamic_cast<CGenericTabbedApplicationView*>(m_frame.controller.GetView(5));
        ASSERT_NE(m_container, nullptr);
        ASSERT_EQ(Tabs().GetPageCount(), 3);
    }

    CTabbedControl& Tabs() { return m_container->GetTabbedControl(); }
    // The container shown in an active window with a field on each of its first two pages.
    std::pair<QLineEdit*, QLineEdit*> FieldsOnTheFirstTwoPages() {
        m_frame.controller.ActivateView(5);
        // The page windows own the fields as their Qt parents. The third page gets none, which
        // makes it the page without a tab stop in the focus tests.
        auto* first = new QLineEdit(Page(0)->GetWindow());
        auto* second = new QLineEdit(Page(1)->GetWindow());
        // A child added to a parent that is already visible stays hidden until it is shown. For
        // the second field, on a hidden page, show() only lets it appear together with that page.
        first->show();
        second->show();
        m_frame.window.activateWindow();
        return {first, second};
    }
    // The index must name an existing page of this class, as callers use the result without a null
    // check.
    CGenericTabbedPage* Page(int index) {
        return dynamic_cast<CGenericTabbedPage*>(Tabs().GetPage(index));
    }
    // The id is looked up within one page: Control(0, 1) is the control tagged a, Control(1, 1)
    // the one tagged b.
    FakeLayoutControl* Control(int page, int id) {
        return dynamic_cast<FakeLayoutControl*>(Page(page)->GetControl(id));
    }
    // Where each page's window is shown: "+" visible and enabled, "-" hidden and disabled.
    QString Shown() {
        QString text;
        for (int i = 0; i < Tabs().GetPageCount(); ++i) {
            QWidget* window = Page(i)->GetWindow();
            // Visibility is asked relative to the container, so the answer does not depend on the
            // container itself being on screen.
            const bool shown = window->isVisibleTo(m_container->GetWindow());
            // A window that is visible but disabled, or hidden but enabled, gives "?", which no
            // expected string contains. Hiding a page without disabling it therefore fails the
            // test.
            text += shown && window->isEnabled()     ? QLatin1Char('+')
                    : !shown && !window->isEnabled() ? QLatin1Char('-')
                                                     : QLatin1Char('?');
        }
        return text;
    }

    LayoutTestFrame m_frame;
    CGenericTabbedApplicationView* m_container = nullptr;
};

// A view without a label takes its element's name as caption, so the second tab reads GenericView,
// while an empty label stays empty. The text and the Other element add no tab.
TEST_F(TabbedViewTest, PagesAreTheGenericViewChildrenWithTheirCaptionsAndNames) {
    QTabBar* bar = Tabs().GetWindow();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->objectName(), S("tabs5"));
    EXPECT_EQ(m_container->GetWindow()->objectName(), S("view5"));
    EXPECT_EQ(bar->parentWidget(), m_container->GetWindow());
    EXPECT_TRUE(bar->focusPolicy() & Qt::TabFocus);
    ASSERT_EQ(bar->count(), 3);
    EXPECT_EQ(bar->tabText(0), S("First"));
    EXPECT_EQ(bar->tabText(1), S("GenericView"));
    EXPECT_EQ(bar->tabText(2), QString());
    const int ids[] = {51, 52, 53};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Page(i)->GetViewId(), ids[i]);
        EXPECT_EQ(Page(i)->GetWindow()->objectName(), QStringLiteral("view%1").arg(ids[i]));
        EXPECT_EQ(Page(i)->GetWindow()->parentWidget(), m_container->GetWindow());
        EXPECT_EQ(Page(i)->GetController(), &m_frame.controller);
    }
    EXPECT_EQ(Page(0)->GetHelpContextId(), 510u);
    EXPECT_EQ(m_container->GetHelpContextId(), 50u);
    // Pages are the container's: none of their ids is registered.
    EXPECT_EQ(m_frame.controller.GetView(51), nullptr);
    // Controls carry the id of their page, 51 or 52, and not the container's 5.
    EXPECT_EQ(Control(0, 1)->m_viewId, 51);
    EXPECT_EQ(Control(1, 2)->m_viewId, 52);
    EXPECT_EQ(Tabs().GetCurrentIndex(), 0);
    EXPECT_EQ(Shown(), S("+--"));
}

// The area leaves 3 pixels at the left, right and bottom and 5 below the tab row. With a tab row
// of 30, a panel of 400 by 300 gives (3, 35, 394, 262). The row's height depends on style and
// font, so it is read from the bar.
TEST_F(TabbedViewTest, CurrentPageFillsThePageAreaAsThePanelChangesSize) {
    QWidget* panel = m_container->GetWindow();
    for (const QSize size : {QSize(400, 300), QSize(250, 120)}) {
        SCOPED_TRACE(size.width());
        panel->resize(size);
        const int tabRow = Tabs().GetWindow()->sizeHint().height();
        ASSERT_GT(tabRow, 0);
        const QRect area(3, tabRow + 5, size.width() - 6, size.height() - tabRow - 5 - 3);
        EXPECT_EQ(Tabs().GetPageArea(), area);
        EXPECT_EQ(Page(0)->GetWindow()->geometry(), area);
        EXPECT_EQ(Tabs().GetWindow()->geometry(), QRect(0, 0, size.width(), tabRow));
    }
    // This page was hidden during both resizes and must still have the area of the last one, 250
    // by 120, once it is selected.
    Tabs().SelectPage(2);
    EXPECT_EQ(Page(2)->GetWindow()->geometry(), Tabs().GetPageArea());
}

TEST_F(TabbedViewTest, ShowingAPageActivatesAndAnnouncesIt) {
    m_frame.controller.ActivateView(5);
    // The tree's first entry already showed the container once while loading.
    m_frame.model.TakeLog();
    m_frame.controller.ActivateView(6);
    m_frame.controller.ActivateView(5);
    // Coming back to the container announces its current page first, 51, and then the container,
    // 5.
    EXPECT_EQ(m_frame.model.TakeLog(), QStringList({S("shown 6"), S("shown 51"), S("shown 5")}));
    EXPECT_TRUE(m_container->IsActive());
    EXPECT_TRUE(Page(0)->IsActive());

    // What a click on the second tab does.
    Tabs().GetWindow()->setCurrentIndex(1);
    EXPECT_EQ(m_frame.model.TakeLog(), QStringList{S("shown 52")});
    EXPECT_FALSE(Page(0)->IsActive());
    EXPECT_TRUE(Page(1)->IsActive());
    EXPECT_EQ(Shown(), S("-+-"));

    // Selections made by code announce nothing.
    Tabs().SelectPage(2);
    Tabs().SelectPage(2);
    // The last page is 2, so index 7 names none and must leave the third page shown.
    Tabs().SelectPage(7);
    EXPECT_TRUE(m_frame.model.TakeLog().isEmpty());
    EXPECT_EQ(Shown(), S("--+"));

    m_frame.controller.ActivateView(6);
    EXPECT_FALSE(m_container->IsActive());
    EXPECT_EQ(m_frame.model.TakeLog(), QStringList{S("shown 6")});
}

// View data and the control list concern the current page alone, while a user level change and the
// indicator state involve the hidden pages too.
TEST_F(TabbedViewTest, ContainerStandsForItsCurrentPage) {
    const QString data =
        S("<D><ControlData tag='a' value='1'/><ControlData tag='b' value='2'/></D>");
    m_container->SetViewData(data);
    // The data has values for both pages, but only the current page takes its own. Tag b stays
    // empty until its page is selected and the data is set again.
    EXPECT_EQ(Control(0, 1)->m_value, S("1"));
    EXPECT_EQ(Control(1, 1)->m_value, QString());
    EXPECT_EQ(m_container->GetControlList(), Page(0)->GetControlList());

    Tabs().SelectPage(1);
    m_container->SetViewData(data);
    EXPECT_EQ(Control(1, 1)->m_value, S("2"));
    // The list carries the page's id, 52, and not the container's 5.
    EXPECT_EQ(m_container->GetControlList(),
              S("<ListOfControls id=\"52\"><Control tag=\"b\"/><Control tag=\"c\"/>"
                "</ListOfControls>"));

    m_container->OnUserLevelChanged();
    // Page 1 is current here, so the refresh counted on page 0 shows that a hidden page was
    // reached, and reached once.
    EXPECT_EQ(Control(0, 1)->m_refreshes, 1);
    EXPECT_EQ(Control(1, 2)->m_refreshes, 1);

    // The highest page state, whichever page is shown.
    EXPECT_EQ(m_container->GetIndicatorState(), 0);
    // Each page gathers the states of its own controls, and the container reports the larger:
    // max(4, 1) = 4, although the page shown has only 1.
    Control(0, 1)->m_state = 4;  // Invalid
    Page(0)->UpdateIndicatorState();
    Control(1, 2)->m_state = 1;  // Modified
    Page(1)->UpdateIndicatorState();
    EXPECT_EQ(m_container->GetIndicatorState(), 4);
}

TEST_F(TabbedViewTest, HelpComesFromThePageOrFromTheContainer) {
    m_frame.controller.ActivateView(5);
    m_frame.model.TakeLog();
    // keyClick sends the key to the widget it is given, so the focus plays no part. F1 on the tab
    // bar asks for help on view 5 with context 50, and F1 on a control's window asks for its page,
    // view 51 with context 510.
    QTest::keyClick(Tabs().GetWindow(), Qt::Key_F1);
    QTest::keyClick(Control(0, 1)->m_window, Qt::Key_F1);
    EXPECT_EQ(m_frame.model.TakeLog(), QStringList({S("help 5 50"), S("help 51 510")}));
}

TEST_F(TabbedViewTest, FocusInsideThePageFollowsToTheNextPage) {
    const auto [first, second] = FieldsOnTheFirstTwoPages();
    first->setFocus();
    // QWidget::focusWidget gives the child that last received the focus within the window, so
    // these checks do not depend on the window being active.
    ASSERT_EQ(m_frame.window.focusWidget(), first);

    // The focus was inside the page being hidden, so it has to move along to the field on the new
    // page.
    Tabs().GetWindow()->setCurrentIndex(1);
    EXPECT_EQ(m_frame.window.focusWidget(), second);
    // A page without a tab stop leaves the focus on the tab bar.
    Tabs().GetWindow()->setCurrentIndex(2);
    EXPECT_EQ(m_frame.window.focusWidget(), Tabs().GetWindow());
    // From the tab bar the focus stays where it is.
    Tabs().GetWindow()->setCurrentIndex(0);
    EXPECT_EQ(m_frame.window.focusWidget(), Tabs().GetWindow());
}

TEST_F(TabbedViewTest, CtrlTabAndCtrlPageKeysSwitchPagesWhereverTheFocusIsInside) {
    const auto [first, second] = FieldsOnTheFirstTwoPages();
    QApplication::setActiveWindow(&m_frame.window);
    first->setFocus();
    m_frame.model.TakeLog();

    struct Press {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page;
        const char* shown;
        QWidget* focus;
    };
    // Round and round, from a field and from the tab bar, where a page without a stop left
    // the focus; the pages are reached forwards and backwards by both pairs of keys.
    QWidget* bar = Tabs().GetWindow();
    // From page 0 of 3 the presses lead to 1, 2, 0, 2, 1, 0: forwards from 2 wraps to 0, backwards
    // from 0 wraps to 2. Going back with Ctrl+Shift+Tab has to work whether the key arrives as
    // Backtab or as Tab with Shift. Each row starts from the page and focus the row before it
    // left, so the rows cannot be reordered.
    const Press presses[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 1, "shown 52", second},
        {Qt::Key_PageDown, Qt::ControlModifier, 2, "shown 53", bar},
        {Qt::Key_Tab, Qt::ControlModifier, 0, "shown 51", bar},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2, "shown 53", bar},
        {Qt::Key_PageUp, Qt::ControlModifier, 1, "shown 52", bar},
        {Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, 0, "shown 51", bar},
    };
    for (const Press& press : presses) {
        // Read again before each press: the key goes to the first field, then to the second, and
        // from the third press on to the tab bar.
        QWidget* focus = m_frame.window.focusWidget();
        SCOPED_TRACE(press.shown);
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, press.key, press.modifiers);
        EXPECT_EQ(Tabs().GetCurrentIndex(), press.page);
        EXPECT_EQ(m_frame.model.TakeLog(), QStringList{S(press.shown)});
        EXPECT_EQ(m_frame.window.focusWidget(), press.focus);
    }

    // Outside the container the keys leave its pages alone.
    m_frame.controller.ActivateView(6);
    // The last press left page 0 current, so index 0 with an empty log means that neither key
    // reached the tabs.
    auto* outside = new QLineEdit(m_frame.controller.GetView(6)->GetWindow());
    outside->show();
    outside->setFocus();
    m_frame.model.TakeLog();
    QTest::keyClick(outside, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(outside, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(Tabs().GetCurrentIndex(), 0);
    EXPECT_TRUE(m_frame.model.TakeLog().isEmpty());
}

TEST_F(TabbedViewTest, PagesAddedTogetherKeepTheirOrderCaptionsAndTheShownPage) {
    // The elements of an initializer_list are const and cannot be moved from, so the list holds
    // view ids, and each page is built here and moved into the vector. The caption follows from
    // the id: 61 gives P61.
    const auto pagesFor = [](QWidget* parent, std::initializer_list<int> viewIds) {
        std::vector<CTabbedControl::NewPage> pages;
        for (const int viewId : viewIds) {
            CTabbedControl::NewPage added{QStringLiteral("P%1").arg(viewId), nullptr};
            if (viewId != 0) {  // 0: a null page, skipped
                auto page = std::make_unique<CGenericTabbedPage>();
                page->Create(parent);
                page->SetViewId(viewId);
                added.page = std::move(page);
            }
            pages.push_back(std::move(added));
        }
        return pages;
    };
    m_frame.controller.ActivateView(5);
    Tabs().GetWindow()->setCurrentIndex(1);
    m_frame.model.TakeLog();

    // Three pages exist already and the null entry is dropped along with its caption P0, so there
    // are six: views 61, 62 and 63 get the indexes 3, 4 and 5.
    Tabs().AddPages(pagesFor(m_container->GetWindow(), {61, 0, 62, 63}));
    QTabBar* bar = Tabs().GetWindow();
    ASSERT_EQ(Tabs().GetPageCount(), 6);
    ASSERT_EQ(bar->count(), 6);
    const QStringList captions{S("First"), S("GenericView"), QString(),
                               S("P61"),   S("P62"),         S("P63")};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bar->tabText(i), captions[i]);
        // Count and captions alone would not show that the bar has laid out the new tabs, so each
        // must also be visible and have a rectangle that is not empty.
        EXPECT_TRUE(bar->isTabVisible(i));
        EXPECT_FALSE(bar->tabRect(i).isEmpty());
    }
    EXPECT_EQ(Page(4)->GetViewId(), 62);
    // The page shown stays shown and selected, and nothing is announced.
    EXPECT_EQ(Tabs().GetCurrentIndex(), 1);
    EXPECT_EQ(bar->currentIndex(), 1);
    EXPECT_EQ(Shown(), S("-+----"));
    EXPECT_EQ(Page(1)->GetWindow()->geometry(), Tabs().GetPageArea());
    EXPECT_TRUE(m_frame.model.TakeLog().isEmpty());
    // A tab picked afterwards is still the page at its place.
    bar->setCurrentIndex(4);
    EXPECT_EQ(m_frame.model.TakeLog(), QStringList{S("shown 62")});
    EXPECT_EQ(Shown(), S("----+-"));

    // Into a strip without pages, the first one added is selected.
    QWidget panel;
    // Declared after the panel and so destroyed before it, as the strip and its pages are created
    // on that panel.
    CTabbedControl fresh;
    fresh.Create(&panel);
    // The null entry comes first, so the selection must fall on the first real page, view 71 at
    // index 0, which puts P72 at index 1.
    fresh.AddPages(pagesFor(&panel, {0, 71, 72}));
    EXPECT_EQ(fresh.GetPageCount(), 2);
    EXPECT_EQ(fresh.GetCurrentIndex(), 0);
    EXPECT_EQ(fresh.GetWindow()->currentIndex(), 0);
    EXPECT_EQ(fresh.GetWindow()->tabText(1), S("P72"));
    EXPECT_TRUE(fresh.GetPage(0)->GetWindow()->isVisibleTo(&panel));
}

// Calls that a container passes on to its pages must also work when there are none: the state is
// 0, the control list is empty under the container's own id, and the others just return.
TEST(TabbedContainerTest, ContainerWithoutPagesForwardsNothing) {
    LayoutTestFrame frame;
    frame.controller.LoadLayoutDescription(
        S("<L><NavigationArea><Entry assignedApplicationViewId='8'/></NavigationArea>"
          "<ApplicationArea><TabbedContainer viewId='8'/></ApplicationArea></L>"));
    IApplicationView* container = frame.controller.GetView(8);
    ASSERT_NE(container, nullptr);
    // The only navigation entry makes the container active during loading, without a call to
    // ActivateView.
    EXPECT_EQ(frame.controller.GetActiveViewId(), 8);
    // Only the controller's own announcement: there is no page to announce.
    EXPECT_EQ(frame.model.TakeLog(), QStringList{S("shown 8")});
    EXPECT_EQ(container->GetIndicatorState(), 0);
    EXPECT_EQ(container->GetControlList(), S("<ListOfControls id=\"8\"/>"));
    container->SetViewData(S("<D/>"));
    container->UpdateUI(1, S("<D/>"));
    container->OnUserLevelChanged();
    container->Deactivate();
    EXPECT_FALSE(container->IsActive());
}

// The container sizes the label column by its pages' captions, and the longer one sets the width
// for the first page, which does not ask for sizing itself. The second page does ask, so it is
// measured by its own control's label. Both "true" and "1" switch the attribute on.
TEST(TabbedContainerTest, LabelsOfThePagesSizeTheColumnForPagesThatDoNotSizeTheirOwn) {
    LayoutTestFrame frame;
    // The width is shared by everything that reads GetLabelColumnWidth, so the test sets a known
    // value first; the last check then shows that loading put it back.
    SetLabelColumnWidth(kDefaultLabelColumnWidth);
    frame.controller.LoadLayoutDescription(
        S("<L><ApplicationArea><TabbedContainer viewId='8' autoSizeLables='true'>"
          "<GenericView viewId='1' label='A rather long page caption'>"
          "<FakeControl id='1' label='x'/></GenericView>"
          "<GenericView viewId='2' label='B' autoSizeLables='1'>"
          "<FakeControl id='1' label='Control label'/></GenericView>"
          "</TabbedContainer></ApplicationArea></L>"));
    auto* container = dynamic_cast<CGenericTabbedApplicationView*>(frame.controller.GetView(8));
    ASSERT_NE(container, nullptr);
    CTabbedControl& tabs = container->GetTabbedControl();
    ASSERT_EQ(tabs.GetPageCount(), 2);
    const auto control = [&](int page) {
        auto* view = dynamic_cast<CGenericTabbedPage*>(tabs.GetPage(page));
        return dynamic_cast<FakeLayoutControl*>(view->GetControl(1));
    };
    // This page's own control label is only "x", so a width equal to the long caption's shows that
    // the caption decided it.
    EXPECT_EQ(control(0)->m_labelColumnWidth,
              testing::LabelColumnFor(container->GetWindow(), S("A rather long page caption")));
    EXPECT_EQ(control(1)->m_labelColumnWidth,
              testing::LabelColumnFor(tabs.GetPage(1)->GetWindow(), S("Control label")));
    EXPECT_EQ(GetLabelColumnWidth(), kDefaultLabelColumnWidth);
}

TEST_F(TabbedViewTest, TabsAreAsWideAsTheirCaptionsOnAWidePanel) {
    m_container->GetWindow()->resize(900, 300);
    QTabBar* bar = Tabs().GetWindow();
    ASSERT_EQ(bar->width(), 900);
    // The bar's size hint is the sum of the tabs' own widths: the tabs keep them and leave
    // the rest of the row empty.
    int right = 0;
    for (int i = 0; i < bar->count(); ++i) {
        // Tabs must follow each other without a gap. QRect::right() is the last column inside the
        // rectangle, left + width - 1, so the next tab starts at right() + 1.
        EXPECT_EQ(bar->tabRect(i).left(), right) << i;
        // The third caption is empty and has an advance of 0, so this check says something only
        // about the first two tabs.
        EXPECT_GE(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i)))
            << i;
        right = bar->tabRect(i).right() + 1;
    }
    EXPECT_EQ(right, bar->sizeHint().width());
    // Tabs stretched across the row would end at 900; at their own widths all three must end
    // before 450.
    EXPECT_LT(right, 900 / 2);
}

}  // namespace
}  // namespace tavrik
