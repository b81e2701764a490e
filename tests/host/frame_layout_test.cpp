// The frame window side of the link: what frame creation builds and holds, how the client
// height is shared out, the start layout, and the teardown that gives the shared services back.
#include "tavrik/host/fdt_activex_impl.h"

#include "tavrik/controller/keyboard_navigation.h"
#include "tavrik/controller/resource_library.h"
#include "tavrik/controller/tooltip_relay.h"
#include "tests/host/fdt_link_fixture.h"
#include "tests/support/fake_dtm.h"

#include <QCoreApplication>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace tavrik::testing {
namespace {

const QString kCall =
    QStringLiteral("<FunctionCall xmlns=\"x-schema:DTMFunctionCallSchema.xml\"/>");
constexpr int kWidth = 400;

// Members stand in the order in which height is handed out, so {20, 2, 0, 0, 0} means status
// served in full, two pixels for the toolbar and nothing after that. The order on screen is a
// different one; see ExpectPlacement.
struct Heights {
    int status = 0;
    int toolbar = 0;
    int action = 0;
    int identification = 0;
    int splitter = 0;
};

// What the areas ask for before any layout has touched them.
Heights NaturalHeights() {
    // Layout is not called and no posted events are delivered here, so the request that creation
    // posts cannot change the heights before they are read. The splitter has no height of its own
    // to ask for and is entered as 0.
    LinkHarness probe;
    probe.link->OnInitDialog();
    TestLink& link = *probe.link;
    return {link.GetStatusArea().GetHeight(), link.GetToolbarArea().GetHeight(),
            link.GetActionArea().GetHeight(), link.GetIdentificationArea().GetHeight(), 0};
}

// Checks the placement of every area for a layout that gave out `h` in a client area of
// kWidth x clientHeight.
void ExpectPlacement(TestLink& link, int clientHeight, const Heights& h) {
    // From top to bottom the frame is identification, toolbar, splitter, action, status. Status is
    // placed from the bottom edge and the others from the top. With heights 40, 30, 50, 25 and 20
    // in a client height of 165, the splitter starts at 70, the action area at 120 and the status
    // area at 145.
    const int splitterTop = h.identification + h.toolbar;
    struct Placed {
        const char* name;
        QWidget* window;
        QRect expected;
    };
    const Placed placed[] = {
        {"identification", link.GetIdentificationArea().GetWindow(),
         QRect(0, 0, kWidth, h.identification)},
        {"toolbar", link.GetToolbarArea().GetWindow(),
         QRect(0, h.identification, kWidth, h.toolbar)},
        {"splitter", link.GetSplitter().GetWindow(), QRect(0, splitterTop, kWidth, h.splitter)},
        {"action", link.GetActionArea().GetWindow(),
         QRect(0, splitterTop + h.splitter, kWidth, h.action)},
        {"status", link.GetStatusArea().GetWindow(),
         QRect(0, clientHeight - h.status, kWidth, h.status)},
    };
    for (const Placed& p : placed) {
        SCOPED_TRACE(p.name);
        // A failure here leaves only this helper, not the calling test; the next line needs the
        // window.
        ASSERT_TRUE(p.window);
        EXPECT_EQ(p.window->geometry(), p.expected);
    }
}

class FrameTest : public ::testing::Test {
protected:
    // Measures the areas anew for each test. The lower bounds belong to the fixed amounts in the
    // first test, which takes 3 pixels from the status height and grants 2, 5 and 7 to the areas
    // after it.
    void SetUp() override {
        natural = NaturalHeights();
        ASSERT_GE(natural.status, 3);
        ASSERT_GE(natural.toolbar, 2);
        ASSERT_GE(natural.action, 5);
        ASSERT_GE(natural.identification, 7);
    }
    int FullHeight() const {
        return natural.status + natural.toolbar + natural.action + natural.identification;
    }
    Heights Full(int splitter) const {
        Heights h = natural;
        h.splitter = splitter;
        return h;
    }

    Heights natural;
};

// Each area takes the smaller of its natural height and what is left. If status, toolbar, action
// and identification asked for 20, 30, 25 and 40, a client height of 55 would give 20, 30, 5, 0
// and 0, and 165 would leave 50 for the splitter.
TEST_F(FrameTest, ClientHeightIsHandedOutStatusFirst) {
    struct Case {
        const char* name;
        int (*clientHeight)(const Heights&);
        Heights (*expected)(const Heights&);
    };
    const Case cases[] = {
        {"no room at all", [](const Heights&) { return 0; },
         [](const Heights&) { return Heights{}; }},
        {"part of the status area", [](const Heights& n) { return n.status - 3; },
         [](const Heights& n) {
             return Heights{n.status - 3, 0, 0, 0, 0};
         }},
        {"status and part of the toolbar", [](const Heights& n) { return n.status + 2; },
         [](const Heights& n) {
             return Heights{n.status, 2, 0, 0, 0};
         }},
        {"up to part of the action area", [](const Heights& n) { return n.status + n.toolbar + 5; },
         [](const Heights& n) {
             return Heights{n.status, n.toolbar, 5, 0, 0};
         }},
        {"up to part of the identification area",
         [](const Heights& n) { return n.status + n.toolbar + n.action + 7; },
         [](const Heights& n) {
             return Heights{n.status, n.toolbar, n.action, 7, 0};
         }},
        {"every area served exactly",
         [](const Heights& n) { return n.status + n.toolbar + n.action + n.identification; },
         [](const Heights& n) {
             return Heights{n.status, n.toolbar, n.action, n.identification, 0};
         }},
        {"the splitter gets the rest",
         [](const Heights& n) { return n.status + n.toolbar + n.action + n.identification + 50; },
         [](const Heights& n) {
             return Heights{n.status, n.toolbar, n.action, n.identification, 50};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int clientHeight = c.clientHeight(natural);
        LinkHarness harness(kWidth, clientHeight);
        harness.link->OnInitDialog();
        harness.link->Layout();
        ExpectPlacement(*harness.link, clientHeight, c.expected(natural));
    }
}

TEST_F(FrameTest, HeightsComeBackWhenTheWindowGrowsAgain) {
    const int full = FullHeight() + 80;
    LinkHarness harness(kWidth, full);
    harness.link->OnInitDialog();
    harness.link->Layout();
    // Half the status height leaves nothing for the other areas. If Layout took an area's current
    // height as its wish, those squeezed to 0 here would stay at 0 after the window has grown.
    harness.window->resize(kWidth, natural.status / 2);
    harness.link->Layout();
    harness.window->resize(kWidth, full);
    harness.link->Layout();
    ExpectPlacement(*harness.link, full, Full(80));
}

// The splitter takes over the height of a hidden area: with 60 spare pixels and a toolbar of 30,
// hiding the toolbar makes the splitter 90 high.
TEST_F(FrameTest, HiddenAreasGetNoHeightOnceTheRequestArrives) {
    struct Case {
        const char* name;
        void (*hide)(CUIController&);
        Heights (*expected)(const Heights&, int extra);
    };
    const Case cases[] = {
        {"status", [](CUIController& c) { c.HideStatusArea(true); },
         [](const Heights& n, int extra) {
             return Heights{0, n.toolbar, n.action, n.identification, extra + n.status};
         }},
        {"toolbar", [](CUIController& c) { c.HideToolbarArea(true); },
         [](const Heights& n, int extra) {
             return Heights{n.status, 0, n.action, n.identification, extra + n.toolbar};
         }},
        {"action", [](CUIController& c) { c.HideActionArea(true); },
         [](const Heights& n, int extra) {
             return Heights{n.status, n.toolbar, 0, n.identification, extra + n.action};
         }},
        {"all three",
         [](CUIController& c) {
             c.HideStatusArea(true);
             c.HideToolbarArea(true);
             c.HideActionArea(true);
         },
         [](const Heights& n, int extra) {
             return Heights{0, 0, 0, n.identification, extra + n.status + n.toolbar + n.action};
         }},
    };
    constexpr int kExtra = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int clientHeight = FullHeight() + kExtra;
        LinkHarness harness(kWidth, clientHeight);
        harness.link->OnInitDialog();
        // Delivers the request posted at creation first, so that the later change of placement
        // comes from the hide call alone.
        QCoreApplication::sendPostedEvents();
        ExpectPlacement(*harness.link, clientHeight, Full(kExtra));

        c.hide(harness.link->GetController());
        // This test does not call Layout itself, so the hide call must have posted a request of
        // its own. In the last case a single delivery follows all three calls.
        QCoreApplication::sendPostedEvents();
        ExpectPlacement(*harness.link, clientHeight, c.expected(natural, kExtra));
    }
}

TEST_F(FrameTest, NothingIsLaidOutBeforeCreationCompletes) {
    const int clientHeight = FullHeight() + 40;
    LinkHarness harness(kWidth, clientHeight);
    harness.link->Layout();  // no windows yet: nothing to place, nothing to crash on
    EXPECT_FALSE(harness.link->IsWindowsCreated());

    harness.link->OnInitDialog();
    EXPECT_TRUE(harness.link->IsWindowsCreated());
    QWidget* splitter = harness.link->GetSplitter().GetWindow();
    ASSERT_TRUE(splitter);
    // Creating the windows and placing them are two steps: right after OnInitDialog the splitter
    // is not yet at its final place.
    EXPECT_NE(splitter->geometry(), QRect(0, natural.identification + natural.toolbar, kWidth, 40));

    // The request posted at creation lays the frame out.
    QCoreApplication::sendPostedEvents();
    ExpectPlacement(*harness.link, clientHeight, Full(40));

    // And so does every later resize of the shown window.
    harness.window->show();
    // Qt holds back resize events of a hidden widget, so the window must be on screen before a
    // resize can drive the layout.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(harness.window.get()));
    harness.window->resize(kWidth, clientHeight + 30);
    EXPECT_TRUE(QTest::qWaitFor([&] { return splitter->height() == 70; }, 2000));
    ExpectPlacement(*harness.link, clientHeight + 30, Full(70));
}

// Laying out must not itself ask for another layout (hiding and showing a child would),
// or the frame would keep the event loop busy for ever.
TEST_F(FrameTest, LayoutSettles) {
    // Watches the control window but not its children, and returns false so that the events still
    // reach the window.
    struct LayoutCounter : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize) ++count;
            return false;
        }
    };
    LinkHarness harness(kWidth, FullHeight() + 100);
    harness.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(harness.window.get()));
    harness.link->OnInitDialog();
    ComPtr<FakeDtm> dtm = FakeDtm::Create();
    VARIANT_BOOL answer = VARIANT_FALSE;
    ASSERT_EQ(harness.link->Init(QStringLiteral("id"), kCall, dtm.Get(), &answer), S_OK);
    harness.link->GetController().HideToolbarArea(true);
    // Lets the requests from creation, Init and the hide call run out before the counter is
    // installed, so that they are not counted.
    QTest::qWait(50);

    LayoutCounter counter;
    harness.window->installEventFilter(&counter);
    QTest::qWait(50);
    EXPECT_EQ(counter.count, 0);
}

TEST_F(FrameTest, CreationWiresTheAreasAndTeardownGivesEverythingBack) {
    // Counts are compared with their starting values, so users held elsewhere in the process do
    // not matter. The keyboard filter is a plain yes or no and has no such baseline.
    const int iconUsers = IconUserCountForTest();
    const int relayUsers = TooltipRelayUseCount();
    {
        LinkHarness harness;
        TestLink& link = *harness.link;
        link.OnInitDialog();
        EXPECT_EQ(IconUserCountForTest(), iconUsers + 1);
        EXPECT_EQ(TooltipRelayUseCount(), relayUsers + 1);
        EXPECT_TRUE(IsKeyboardFilterInstalled());

        QWidget* window = harness.window.get();
        QWidget* splitter = link.GetSplitter().GetWindow();
        QTreeWidget* tree = link.GetNavigationArea().GetWindow();
        ASSERT_TRUE(splitter && tree);
        // The tree is the splitter's left pane, while the areas in the loop below are direct
        // children of the control window.
        EXPECT_EQ(tree->parentWidget(), splitter);
        EXPECT_EQ(link.GetSplitter().GetPane(CFdtSplitterWindow::kLeftPane), tree);
        for (QWidget* area :
             {splitter, link.GetStatusArea().GetWindow(), link.GetToolbarArea().GetWindow(),
              link.GetIdentificationArea().GetWindow(), link.GetActionArea().GetWindow()}) {
            ASSERT_TRUE(area);
            EXPECT_EQ(area->parentWidget(), window);
        }
        CUIController& controller = link.GetController();
        EXPECT_EQ(controller.GetViewParentWindow(), splitter);
        EXPECT_TRUE(controller.GetActionArea() && controller.GetStatusArea() &&
                    controller.GetToolbarArea() && controller.GetIdentificationArea() &&
                    controller.GetNavigationArea());

        // A second dialog initialisation builds nothing twice and holds nothing twice.
        link.OnInitDialog();
        EXPECT_EQ(IconUserCountForTest(), iconUsers + 1);
        EXPECT_EQ(link.GetSplitter().GetWindow(), splitter);

        link.OnDestroy();
        EXPECT_EQ(IconUserCountForTest(), iconUsers);
        EXPECT_EQ(TooltipRelayUseCount(), relayUsers);
        EXPECT_FALSE(IsKeyboardFilterInstalled());
        EXPECT_FALSE(link.IsWindowsCreated());
        // Teardown clears four of the controller's area pointers but leaves the navigation area
        // set. The controller reference stays valid because the link lives until the end of the
        // block.
        EXPECT_FALSE(controller.GetActionArea() || controller.GetStatusArea() ||
                     controller.GetToolbarArea() || controller.GetIdentificationArea());
        EXPECT_TRUE(controller.GetNavigationArea());

        // A repeated teardown must not release again, or the counts would fall below their
        // starting values. The harness destructor calls OnDestroy once more at the end of the
        // block.
        link.OnDestroy();
        EXPECT_EQ(IconUserCountForTest(), iconUsers);
        EXPECT_EQ(TooltipRelayUseCount(), relayUsers);
    }
    EXPECT_EQ(IconUserCountForTest(), iconUsers);
}

TEST_F(FrameTest, UnexpectedWindowDestructionTearsTheFrameDown) {
    const int iconUsers = IconUserCountForTest();
    LinkHarness harness;
    harness.link->OnInitDialog();
    ASSERT_EQ(IconUserCountForTest(), iconUsers + 1);

    // The window goes without a call to OnDestroy, so the link must notice the loss itself and
    // give back what it holds. From here on GetControlWindow returns null, because TestLink
    // watches the window through a QPointer.
    harness.window.reset();
    EXPECT_EQ(IconUserCountForTest(), iconUsers);
    EXPECT_FALSE(IsKeyboardFilterInstalled());
    EXPECT_FALSE(harness.link->GetController().GetStatusArea());
    // Both calls now meet a frame that is already gone, and the user count must not drop a second
    // time.
    harness.link->Layout();
    harness.link->OnDestroy();
    EXPECT_EQ(IconUserCountForTest(), iconUsers);
}

// A ratio above 0 wins over the position and is taken of the full width of 400: 0.4999 gives
// 199.96, cut to 199, and the position 7 is ignored. 0.999 gives 399, which is held to the width
// left beside the bar. With ratio 0 the position counts, and -1 stands for the middle.
TEST_F(FrameTest, StartLayoutPlacesDividerAndFocusesFirstRootItem) {
    struct Case {
        const char* name;
        double ratio;
        int position;
        int (*expected)(int available);
    };
    const Case cases[] = {
        {"pixel position", 0.0, 120, [](int) { return 120; }},
        {"no position: the middle", 0.0, -1, [](int available) { return available / 2; }},
        {"fraction of the client width, truncated", 0.4999, 7, [](int) { return 199; }},
        {"fraction beyond the panes is kept inside", 0.999, 0,
         [](int available) { return available; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkHarness harness(kWidth, FullHeight() + 200);
        TestLink& link = *harness.link;
        harness.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(harness.window.get()));
        link.OnInitDialog();
        // Init calls CreateViews on the model, so the divider settings and tree items are there
        // before the link applies the start layout. The hook captures by reference and runs inside
        // this pass of the loop.
        harness.model.onCreateViews = [&] {
            CUIController& controller = link.GetController();
            controller.SetSplitterRatio(c.ratio);
            controller.SetSplitterPosition(c.position);
            controller.GetNavigationArea()->AddItem(1, QStringLiteral("First"), nullptr,
                                                    kTreeInsertLast);
            controller.GetNavigationArea()->AddItem(2, QStringLiteral("Second"), nullptr,
                                                    kTreeInsertLast);
        };
        ComPtr<FakeDtm> dtm = FakeDtm::Create();
        VARIANT_BOOL answer = VARIANT_FALSE;
        ASSERT_EQ(link.Init(QStringLiteral("id"), kCall, dtm.Get(), &answer), S_OK);

        QWidget* splitter = link.GetSplitter().GetWindow();
        const int available = splitter->contentsRect().width() - CFdtSplitterWindow::kBarWidth;
        // Read straight after Init without waiting for events, so the divider must be in place
        // when Init returns.
        EXPECT_EQ(link.GetSplitter().GetSplitterPos(), c.expected(available));

        QTreeWidget* tree = link.GetNavigationArea().GetWindow();
        ASSERT_TRUE(tree && tree->topLevelItemCount() == 2);
        EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
        // focusWidget() names the child that last received setFocus even if the window is not
        // active, so the check does not depend on the window system granting activation.
        EXPECT_EQ(harness.window->focusWidget(), tree);
    }
}

}  // namespace
}  // namespace tavrik::testing
