// Views and tab pages that make their controls when first shown: what is built when, the data
// and state of a view not built yet, and that a page built late is the page built at once.
#include "tavrik/common/xml.h"
#include "tavrik/views/deferred_controls.h"
#include "tavrik/views/deferred_view.h"
#include "tavrik/views/generic_application_view.h"
#include "tavrik/views/generic_tabbed_application_view.h"
#include "tavrik/views/generic_tabbed_page.h"
#include "tavrik/views/layout_description_error.h"
#include "tavrik/views/layout_description_format.h"
#include "tavrik/views/tabbed_control.h"

#include "tests/common/qstring_printer.h"
#include "tests/views/layout_test_frame.h"

#include <QLabel>
#include <QLineEdit>
#include <QRect>
#include <QTabBar>

#include <gtest/gtest.h>

#include <vector>

namespace tavrik {
namespace {

using testing::LayoutTestFrame;

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Pages 0 and 2 hold the same controls under other tags; view 6 sits behind the second entry.
constexpr const char* kLayout =
    "<L><NavigationArea><Entry label='tabs' assignedApplicationViewId='5'/>"
    "<Entry label='other' assignedApplicationViewId='6'/></NavigationArea><ApplicationArea>"
    "<TabbedContainer viewId='5' autoSizeLables='true'>"
    "<GenericView viewId='51' layoutManager='SingleColumnLayout'>"
    "<FdtTextControl tag='a1' label='A label longer than the column'/>"
    "<FdtTextControl tag='a2' label='Short' unit='mA'/></GenericView>"
    "<GenericView viewId='52'><FdtTextControl tag='b'/></GenericView>"
    "<GenericView viewId='53' layoutManager='SingleColumnLayout'>"
    "<FdtTextControl tag='c1' label='A label longer than the column'/>"
    "<FdtTextControl tag='c2' label='Short' unit='mA'/></GenericView>"
    "</TabbedContainer>"
    "<GenericView viewId='6'><FdtTextControl tag='v'/></GenericView>"
    "</ApplicationArea></L>";

class DeferredViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The built-in controls: a custom factory's are always made at once.
        m_frame.controller.SetCustomControlFactory(nullptr);
        m_frame.controller.LoadLayoutDescription(S(kLayout));
        m_container = dynamic_cast<CGenericTabbedApplicationView*>(m_frame.controller.GetView(5));
        ASSERT_NE(m_container, nullptr);
        ASSERT_EQ(Tabs().GetPageCount(), 3);
        m_frame.model.TakeLog();
    }

    CTabbedControl& Tabs() { return m_container->GetTabbedControl(); }
    CGenericTabbedPage* Page(int index) {
        return dynamic_cast<CGenericTabbedPage*>(Tabs().GetPage(index));
    }
    // The line edit of a tag on a panel; null while its control is not made.
    static QLineEdit* Edit(IApplicationView* view, const char* tag) {
        return view->GetWindow()->findChild<QLineEdit*>(S(tag));
    }
    // The geometry of every widget on a page, in creation order.
    std::vector<QRect> Geometries(int page) {
        std::vector<QRect> rects;
        for (const QWidget* widget : Page(page)->GetWindow()->findChildren<QWidget*>())
            rects.push_back(widget->geometry());
        return rects;
    }

    LayoutTestFrame m_frame;
    CGenericTabbedApplicationView* m_container = nullptr;
};

TEST_F(DeferredViewTest, OnlyTheShownPageIsBuiltAndEachOtherOnTheFirstTimeItIsPicked) {
    EXPECT_TRUE(Page(0)->IsBuilt());
    EXPECT_NE(Edit(Page(0), "a1"), nullptr);
    EXPECT_FALSE(Page(1)->IsBuilt());
    EXPECT_FALSE(Page(2)->IsBuilt());
    EXPECT_EQ(Edit(Page(2), "c1"), nullptr);
    // The view behind the other entry has its panel alone.
    auto* other = dynamic_cast<IDeferredView*>(m_frame.controller.GetView(6));
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->IsBuilt());
    EXPECT_EQ(Edit(m_frame.controller.GetView(6), "v"), nullptr);

    // Ctrl+Tab picks the neighbour as a click does.
    Tabs().PickNeighbour(1);
    EXPECT_TRUE(Page(1)->IsBuilt());
    EXPECT_TRUE(Edit(Page(1), "b")->isVisible());
    EXPECT_EQ(m_frame.model.TakeLog(), QStringList{S("shown 52")});
    EXPECT_FALSE(Page(2)->IsBuilt());
    Tabs().PickNeighbour(1);
    ASSERT_TRUE(Page(2)->IsBuilt());
    // Built late, under the width the container's labels gave: the same page as built at once.
    EXPECT_EQ(Geometries(2), Geometries(0));
    EXPECT_FALSE(Geometries(0).empty());

    m_frame.controller.ActivateView(6);
    EXPECT_TRUE(other->IsBuilt());
    EXPECT_TRUE(Edit(m_frame.controller.GetView(6), "v")->isVisible());
}

TEST_F(DeferredViewTest, DataForAPageNotBuiltWaitsAndItsStateIsNeutralUntilThen) {
    CGenericTabbedPage* page = Page(2);
    page->SetViewData(S("<D><ControlData tag='c1' value='1'/><ControlData tag='c2' value='2'/></D>"));
    page->SetViewData(S("<D><ControlData tag='c1' value='7' modified='1'/></D>"));
    page->SetViewData(S("no XML"));
    EXPECT_FALSE(page->IsBuilt());
    EXPECT_EQ(page->GetIndicatorState(), 0);
    EXPECT_EQ(m_container->GetIndicatorState(), 0);

    Tabs().OnTabPicked(2);
    // In the order given: the later value of c1 wins, c2 keeps the first text's.
    EXPECT_EQ(Edit(page, "c1")->text(), S("7"));
    EXPECT_EQ(Edit(page, "c2")->text(), S("2"));
    EXPECT_EQ(page->GetIndicatorState(), 3);
    EXPECT_EQ(m_container->GetIndicatorState(), 3);

    // Data pushed again and again to a page never shown are not kept without end: the page
    // makes its controls and takes them.
    CGenericTabbedPage* other = Page(1);
    int pushed = 0;
    for (; pushed < 100 && !other->IsBuilt(); ++pushed)
        other->SetViewData(QStringLiteral("<D><ControlData tag='b' value='%1'/></D>").arg(pushed));
    ASSERT_TRUE(other->IsBuilt());
    EXPECT_LT(pushed, 100);
    EXPECT_EQ(Edit(other, "b")->text(), QString::number(pushed - 1));
}

TEST_F(DeferredViewTest, WhatAsksForAControlBuildsTheViewFirst) {
    IApplicationView* other = m_frame.controller.GetView(6);
    EXPECT_EQ(other->GetControlList(), S("<ListOfControls id=\"6\"><Control tag=\"v\"/></ListOfControls>"));
    EXPECT_NE(Edit(other, "v"), nullptr);
    // A control asked for by its id builds the page, which stays hidden.
    EXPECT_EQ(Page(1)->GetControl(-1), nullptr);
    EXPECT_TRUE(Page(1)->IsBuilt());
    EXPECT_FALSE(Page(1)->GetWindow()->isVisible());
    // Dumps and scripts build every view under the window they read.
    EXPECT_FALSE(Page(2)->IsBuilt());
    BuildDeferredViewsWithin(m_frame.splitter.GetWindow());
    EXPECT_TRUE(Page(2)->IsBuilt());
    EXPECT_NE(Edit(Page(2), "c2"), nullptr);
}

TEST(DeferredViewLoadTest, WhatWouldStopTheLoadOnAPageNotShownStopsItThere) {
    namespace lf = layout_format;
    // Page 52 is never shown; its third line holds what stops the load.
    const auto layout = [](const QString& stopping) {
        return QStringLiteral(
                   "<L><NavigationArea><Entry label='t' assignedApplicationViewId='5'/>"
                   "</NavigationArea><ApplicationArea><TabbedContainer viewId='5'>"
                   "<GenericView viewId='51'><FdtTextControl tag='a'/></GenericView>\n"
                   "<GenericView viewId='52'>\n<FdtTextControl tag='b'/>\n%1</GenericView>"
                   "</TabbedContainer></ApplicationArea></L>")
            .arg(stopping);
    };
    const struct {
        const char* name;
        QString layout;
        QString error;
    } cases[] = {
        {"a number that does not convert", layout(S("<FdtTextControl tag='c' groupType='x'/>")),
         S("Input format is not valid")},
        {"controls beyond the bound",
         layout(QStringLiteral("<FdtTextControl tag='c'/>").repeated(lf::kMostControlParts - 1)),
         lf::TooManyControlPartsText()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutTestFrame frame;
        frame.controller.SetCustomControlFactory(nullptr);
        try {
            frame.controller.LoadLayoutDescription(c.layout);
            ADD_FAILURE() << "the load went on";
        } catch (const CLayoutDescriptionError& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), c.error);
            EXPECT_EQ(error.Line(), 4);
        }
        EXPECT_EQ(frame.controller.GetView(5), nullptr);
    }
}

TEST(DeferredControlBuildTest, AControlThatFailsWhenTheViewIsBuiltIsToldAtItsLineInTheDescription) {
    LayoutTestFrame frame;
    const XmlDocumentPtr document = LoadXmlDocument(
        S("<L>\n<GenericView viewId='9'>\n<FakeControl id='1'/>\n<FakeControl id='2' fail='1'/>\n"
          "<FakeControl id='3'/></GenericView></L>"));
    ASSERT_TRUE(document);
    const XmlNode element = document->DocumentElement().ChildElements().front();
    CGenericApplicationView view;
    view.Create(frame.splitter.GetWindow());
    view.SetViewId(9);
    view.DeferBuild(DeferredControlBuild(view, KeepDeferredControls(element, 0, &frame.controller)));
    EXPECT_FALSE(view.IsBuilt());
    // The build stops at the failing control; what came before stays.
    EXPECT_NE(view.GetControl(1), nullptr);
    EXPECT_EQ(view.GetControl(2), nullptr);
    EXPECT_EQ(view.GetControl(3), nullptr);
    auto* problem = qobject_cast<QLabel*>(frame.controller.GetLayoutProblemPage());
    ASSERT_NE(problem, nullptr);
    EXPECT_TRUE(problem->text().contains(S("layout description:4: error: Input format is not valid")))
        << problem->text().toStdString();
}

}  // namespace
}  // namespace tavrik
