// The action area: where the layout puts the left and right button groups beside a caption
// or logo, that adding or removing a button lays out again only when something changed, and
// that clicks and F1 reach the controller.
#include "tavrik/controller/action_area_impl.h"

#include "tavrik/model/action_event.h"
#include "tests/common/qstring_printer.h"
#include "tests/support/mock_ui_controller.h"

#include <QFontDatabase>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tavrik {
namespace {

using ::testing::_;
using testing::MockUIController;
using ::testing::NiceMock;

// Fixture for the action area. SetUp creates the area's window inside a shown 800 by 200 parent
// and attaches a mock controller; a fatal failure there keeps the test body from running. Tests
// then set a width, add buttons and read back geometry or controller calls. Members are destroyed
// in reverse order, so m_area goes while its controller and parent still exist.
class ActionAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_parent.resize(800, 200);
        // The parent must be shown, since a child's isVisible() is true only when its ancestors
        // are visible too.
        m_parent.show();
        m_window = m_area.Create(&m_parent);
        ASSERT_NE(m_window, nullptr);
        // The logo height is the area height less 20, so anything lower would leave no room for a
        // logo.
        ASSERT_GT(m_area.GetHeight(), 20);
        m_area.SetController(&m_controller);
    }

    void SetWidth(int width) { m_window->resize(width, m_area.GetHeight()); }
    // Finds a button by its object name, "action" plus the id, and gives null when there is none;
    // tests use that null to prove a removal.
    QPushButton* Button(int actionId) const {
        return m_window->findChild<QPushButton*>(QStringLiteral("action%1").arg(actionId));
    }
    // Buttons are 28 high, so 14 above the middle centres them vertically.
    int ButtonY() const { return m_window->height() / 2 - 14; }
    // Alignment 1 puts a button in the left group, 0 in the right one. Help therefore stands on
    // the left, and OK and Cancel on the right in the order they were added.
    void AddExportButtons() {
        ASSERT_TRUE(m_area.AddButton(2, "Help", 1));
        ASSERT_TRUE(m_area.AddButton(3, "OK", 0));
        ASSERT_TRUE(m_area.AddButton(4, "Cancel", 0));
    }
    QString WriteImage(const QImage& image) {
        // The counter gives each image its own file name, so a later logo never overwrites an
        // earlier one within a test.
        const QString path = m_dir.filePath(QStringLiteral("logo%1.png").arg(m_files++));
        // Not an ASSERT, which cannot be used in a function that returns a value.
        EXPECT_TRUE(image.save(path));
        return path;
    }

    QWidget m_parent;
    NiceMock<MockUIController> m_controller;
    CActionArea m_area;
    QWidget* m_window = nullptr;
    QTemporaryDir m_dir;
    int m_files = 0;
};

TEST_F(ActionAreaTest, WindowAndButtonsFollowTheTemplateAndButtonShape) {
    EXPECT_EQ(m_window->parentWidget(), &m_parent);
    EXPECT_EQ(m_area.GetWindow(), m_window);
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(m_area.GetHeight(), m_window->height());
    EXPECT_EQ(m_area.GetLogoHeight(), m_area.GetHeight() - 20);
    EXPECT_EQ(m_area.Create(&m_parent), m_window) << "a second Create keeps the window";

    ASSERT_TRUE(m_area.AddButton(3, "OK", 0));
    QPushButton* ok = Button(3);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->size(), QSize(100, 28));
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_TRUE(ok->isVisible());
    EXPECT_TRUE(ok->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(ok->font(), QFontDatabase::systemFont(QFontDatabase::GeneralFont));
}

TEST_F(ActionAreaTest, LayoutPlacesLeftAndRightGroups) {
    struct ButtonCase {
        int id;
        int alignment;
        int expectedX;
    };
    const struct {
        const char* name;
        int width;
        // Buttons are 100 wide with gaps and margins of 10. At width 400 the last right button
        // starts at 400 - 10 - 100 = 290 and the one before it at 290 - 110 = 180. Left buttons
        // run from 10 in steps of 110, whatever right buttons were added between them.
        std::vector<ButtonCase> buttons;
    } cases[] = {
        {"export dialog", 400, {{2, 1, 10}, {3, 0, 180}, {4, 0, 290}}},
        {"wider", 600, {{2, 1, 10}, {3, 0, 380}, {4, 0, 490}}},
        // Too narrow for both groups: the right one runs over the left one, past the edge.
        {"narrow", 200, {{2, 1, 10}, {3, 0, -20}, {4, 0, 90}}},
        {"two left, interleaved", 500, {{5, 1, 10}, {6, 0, 390}, {7, 1, 120}}},
        {"right only", 300, {{8, 0, 80}, {9, 0, 190}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share ids, and an id still in use would be refused.
        m_area.RemoveAllButtons();
        SetWidth(c.width);
        for (const ButtonCase& b : c.buttons) ASSERT_TRUE(m_area.AddButton(b.id, "B", b.alignment));
        for (const ButtonCase& b : c.buttons)
            EXPECT_EQ(Button(b.id)->pos(), QPoint(b.expectedX, ButtonY())) << b.id;
    }
}

TEST_F(ActionAreaTest, UnalignedButtonKeepsItsRectangleAndResizeLaysOutAgain) {
    SetWidth(400);
    AddExportButtons();
    // Alignment 7 is neither left nor right, so the layout leaves this button at the rectangle
    // given here.
    ASSERT_TRUE(m_area.AddButtonAt(9, "Free", 7, QRect(33, 4, 80, 20)));
    EXPECT_EQ(Button(9)->geometry(), QRect(33, 4, 80, 20));

    SetWidth(600);
    EXPECT_EQ(Button(4)->pos(), QPoint(490, ButtonY()));
    EXPECT_EQ(Button(3)->pos(), QPoint(380, ButtonY()));
    EXPECT_EQ(Button(2)->pos(), QPoint(10, ButtonY()));
    EXPECT_EQ(Button(9)->geometry(), QRect(33, 4, 80, 20));
}

// A button moved by hand serves as the probe: it stays at (1, 1) through each refused call and
// goes back into line at the first call that succeeds.
TEST_F(ActionAreaTest, RefusedOperationsDoNotLayOut) {
    SetWidth(400);
    AddExportButtons();
    // Moved by hand: only a layout would put it back.
    Button(3)->move(1, 1);

    // The id alone decides: 3 is taken, so the new text and alignment are dropped and the old
    // button stays as it was.
    EXPECT_FALSE(m_area.AddButton(3, "Again", 1));
    EXPECT_FALSE(m_area.RemoveButton(42));
    EXPECT_EQ(Button(3)->pos(), QPoint(1, 1));
    EXPECT_EQ(Button(3)->text(), "OK");
    EXPECT_EQ(m_window->findChildren<QPushButton*>().size(), 3);

    EXPECT_TRUE(m_area.RemoveButton(4));
    EXPECT_EQ(Button(4), nullptr);
    // With Cancel gone, OK takes the last right slot, 400 - 10 - 100 = 290.
    EXPECT_EQ(Button(3)->pos(), QPoint(290, ButtonY())) << "OK is now the rightmost";
}

TEST_F(ActionAreaTest, CaptionTakesRoomBeforeTheLeftGroup) {
    SetWidth(400);
    QFont font = m_window->font();
    font.setBold(true);
    // Set before any button exists: measured by the first layout.
    ASSERT_TRUE(m_area.SetCaption("Tavrik & Co", font, Qt::darkBlue));
    EXPECT_EQ(m_area.GetLogoRect().width(), 0);

    AddExportButtons();
    const QRect logo = m_area.GetLogoRect();
    EXPECT_EQ(logo.topLeft(), QPoint(10, 10));
    EXPECT_EQ(logo.height(), m_area.GetLogoHeight());
    EXPECT_GT(logo.width(), 3);
    // The left group starts after the margin of 10, the caption's width and a gap of 13.
    EXPECT_EQ(Button(2)->x(), logo.width() + 13 + 10);
    EXPECT_EQ(Button(4)->x(), 290) << "the right group ignores the caption";

    // A longer caption is measured again.
    ASSERT_TRUE(m_area.SetCaption("Tavrik & Co, a much longer caption", font, Qt::darkBlue));
    EXPECT_GT(m_area.GetLogoRect().width(), logo.width());
    EXPECT_EQ(Button(2)->x(), m_area.GetLogoRect().width() + 23);

    ASSERT_TRUE(m_area.SetCaption(QString(), font, Qt::darkBlue));
    // An empty caption has no width and also gives up the gap of 13, so the left group returns to
    // the plain margin.
    EXPECT_EQ(m_area.GetLogoRect(), QRect(10, 10, 0, m_area.GetLogoHeight()));
    EXPECT_EQ(Button(2)->x(), 10);
}

TEST_F(ActionAreaTest, LogoIsScaledToTheLogoHeightWithItsCornerColourTransparent) {
    SetWidth(400);
    AddExportButtons();
    const int logoHeight = m_area.GetLogoHeight();

    // Left half red (the corner colour), right half blue; twice the logo height.
    QImage image(41, 2 * logoHeight, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < 20; ++x) image.setPixelColor(x, y, Qt::red);
    ASSERT_TRUE(m_area.SetLogoFromFile(WriteImage(image)));

    // 41 / 2 truncated.
    const QRect logo = m_area.GetLogoRect();
    // Halving the height halves the width, 41 / 2 = 20.5, cut to 20. The left group then starts at
    // 10 + 20 + 13 = 43.
    EXPECT_EQ(logo, QRect(10, 10, 20, logoHeight));
    EXPECT_EQ(Button(2)->x(), 10 + 20 + 13);

    const QImage shown = m_window->grab().toImage();
    // Point (2, 2) lies in the margin outside the logo, so it shows the plain background to
    // compare with.
    const QColor background = shown.pixelColor(2, 2);
    // About the first ten of the 20 scaled columns come from the red half. Both samples keep two
    // pixels clear of the logo's edges and well away from the colour change, where scaling could
    // blend the two.
    EXPECT_EQ(shown.pixelColor(logo.left() + 2, logo.center().y()), background);
    EXPECT_EQ(shown.pixelColor(logo.right() - 2, logo.center().y()), QColor(Qt::blue));

    // A smaller bitmap keeps its size; a file that does not load keeps the logo.
    QImage small(12, 8, QImage::Format_RGB32);
    small.fill(Qt::green);
    ASSERT_TRUE(m_area.SetLogoFromFile(WriteImage(small)));
    EXPECT_EQ(m_area.GetLogoRect(), QRect(10, 10, 12, 8));
    EXPECT_FALSE(m_area.SetLogoFromFile(m_dir.filePath("missing.png")));
    EXPECT_EQ(m_area.GetLogoRect(), QRect(10, 10, 12, 8));
    EXPECT_EQ(Button(2)->x(), 10 + 12 + 13);
}

TEST_F(ActionAreaTest, ClickFiresActionEventWithTheButtonsId) {
    SetWidth(400);
    AddExportButtons();
    // Start values that differ from the expected ones, so a handler that never ran cannot pass.
    int firedId = -100;
    int firedCheckState = -100;
    QString firedTag = "unset";
    EXPECT_CALL(m_controller, FireEvent(_)).WillOnce([&](CUIEventBase& event) {
        auto* action = dynamic_cast<CActionEvent*>(&event);
        EXPECT_NE(action, nullptr);
        // The lambda must return a bool, so a failed cast leaves by hand before the pointer is
        // used.
        if (!action) return false;
        firedId = action->GetActionId();
        firedCheckState = action->GetCheckState();
        firedTag = action->GetTag();
        return true;
    });
    QTest::mouseClick(Button(4), Qt::LeftButton);
    EXPECT_EQ(firedId, 4);
    EXPECT_EQ(firedCheckState, CActionEvent::kCheckStateNotCheckable);
    EXPECT_EQ(firedTag, QString());

    // A disabled button and an area without controller stay silent.
    ::testing::Mock::VerifyAndClearExpectations(&m_controller);
    // A NiceMock accepts unexpected calls silently; only an explicit count of zero makes a stray
    // event fail the test.
    EXPECT_CALL(m_controller, FireEvent(_)).Times(0);
    m_area.EnableButton(3, false);
    QTest::mouseClick(Button(3), Qt::LeftButton);
    // Button 4 is still enabled, so only the missing controller can keep this second click silent.
    m_area.SetController(nullptr);
    QTest::mouseClick(Button(4), Qt::LeftButton);
}

TEST_F(ActionAreaTest, F1AsksTheControllerForHelpAsTheActionArea) {
    SetWidth(400);
    AddExportButtons();
    // Exactly two calls, one from a focused button and one from the area itself. The third key
    // press, after the controller is detached, would exceed the count and fail.
    EXPECT_CALL(m_controller, ShowHelp(-1, 0u)).Times(2);
    QTest::keyClick(Button(3), Qt::Key_F1);
    QTest::keyClick(m_window, Qt::Key_F1);

    m_area.SetController(nullptr);
    QTest::keyClick(Button(3), Qt::Key_F1);
}

TEST_F(ActionAreaTest, EnableTextAndRemoveAll) {
    SetWidth(400);
    AddExportButtons();

    m_area.EnableButton(2, false);
    // An unknown id is ignored and leaves the other buttons as they are.
    m_area.EnableButton(77, false);
    EXPECT_FALSE(Button(2)->isEnabled());
    EXPECT_TRUE(Button(3)->isEnabled());
    m_area.EnableAllButtons(false);
    for (int id : {2, 3, 4}) EXPECT_FALSE(Button(id)->isEnabled()) << id;
    m_area.EnableAllButtons(true);
    for (int id : {2, 3, 4}) EXPECT_TRUE(Button(id)->isEnabled()) << id;

    EXPECT_TRUE(m_area.SetButtonText("Abbrechen", 4));
    EXPECT_EQ(Button(4)->text(), "Abbrechen");
    EXPECT_FALSE(m_area.SetButtonText("Nobody", 77));

    m_area.RemoveAllButtons();
    // Checked without running the event loop, so the buttons must be gone by the time the call
    // returns.
    EXPECT_TRUE(m_window->findChildren<QPushButton*>().isEmpty());
    EXPECT_FALSE(m_area.RemoveButton(3));
    EXPECT_TRUE(m_area.AddButton(3, "OK", 0)) << "the id is free again";
}

TEST_F(ActionAreaTest, UpdatesAndVisibilityFlagLeaveTheWindowAlone) {
    AddExportButtons();
    m_area.UpdateUI(1, "<DTMInfo isPrivateDialogEnabled=\"0\"/>");
    EXPECT_TRUE(Button(2)->isEnabled());

    EXPECT_TRUE(m_area.IsVisible());
    // Only the flag that IsVisible() reports changes; the window stays on screen.
    m_area.SetVisible(false);
    EXPECT_FALSE(m_area.IsVisible());
    EXPECT_TRUE(m_window->isVisible());
}

TEST(ActionAreaLifetimeTest, WithoutWindowNothingIsCreatedAndNothingBreaks) {
    CActionArea area;
    EXPECT_FALSE(area.AddButton(3, "OK", 0));
    // Unlike a button, a caption is accepted before there is a window.
    EXPECT_TRUE(area.SetCaption("Tavrik", QFont(), Qt::black));
    EXPECT_FALSE(area.SetButtonText("OK", 3));
    EXPECT_EQ(area.GetWindow(), nullptr);
    EXPECT_EQ(area.GetHeight(), 0);

    // The window destroyed by its parent: the area forgets its buttons.
    auto parent = std::make_unique<QWidget>();
    ASSERT_NE(area.Create(parent.get()), nullptr);
    ASSERT_TRUE(area.AddButton(3, "OK", 0));
    // Deleting the parent deletes the window and its buttons under the area. The calls that follow
    // must find no button, not touch a destroyed one.
    parent.reset();
    EXPECT_EQ(area.GetWindow(), nullptr);
    EXPECT_FALSE(area.SetButtonText("OK", 3));
    EXPECT_FALSE(area.RemoveButton(3));
    area.EnableAllButtons(false);
}

TEST(ActionAreaLifetimeTest, AreaDestroyedFirstTakesItsWindow) {
    QWidget parent;
    // A QPointer turns null when its widget is destroyed, where a plain pointer would dangle and
    // prove nothing.
    QPointer<QWidget> window;
    {
        CActionArea area;
        window = area.Create(&parent);
        ASSERT_TRUE(area.AddButton(3, "OK", 0));
    }
    EXPECT_TRUE(window.isNull());
    // The parent outlives the area, so a button left behind would still be found among its
    // children.
    EXPECT_TRUE(parent.findChildren<QPushButton*>().isEmpty());
}

}  // namespace
}  // namespace tavrik
