// The toolbar area: the three button types and what a click reports for each, the tooltip
// rules (the 255-character cut, the disabled-button text), and bitmaps that do not load.
#include "tavrik/controller/toolbar_area_impl.h"

#include "tavrik/model/action_event.h"
#include "tests/common/qstring_printer.h"
#include "tests/support/fake_text_resource.h"
#include "tests/support/mock_ui_controller.h"

#include <QAction>
#include <QHelpEvent>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tavrik {
namespace {

using ::testing::_;
using testing::FakeTextResource;
using testing::MockUIController;
using ::testing::NiceMock;

// A one-coloured icon in the toolbar's own icon size of 16 by 15, so it needs no scaling.
QIcon SolidIcon(const QColor& colour) {
    QPixmap pixmap(16, 15);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// Gives each test a visible toolbar with a mock controller and a text resource. The members are
// destroyed in reverse order, so the area goes before the texts and the controller it points to,
// and also before the parent that owns its window.
class ToolbarAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_parent.resize(600, 200);
        m_parent.show();
        m_window = m_area.Create(&m_parent);
        ASSERT_NE(m_window, nullptr);
        // The parent has no layout that would size the toolbar, so the test does it, using the
        // height the area reports before any button exists.
        m_window->setGeometry(0, 0, 600, m_area.GetHeight());
        m_area.SetController(&m_controller);
        // Replaces the text for disabled buttons by one that differs from the built-in wording, so
        // a test can tell which of the two was used.
        m_texts.SetUiText(27, "Not now");
        m_area.SetTextResource(&m_texts);
    }

    // Looks the button up by the object name made from its command id. Null means that there is no
    // such button.
    QToolButton* Tool(int commandId) const {
        return m_window->findChild<QToolButton*>(QStringLiteral("tool%1").arg(commandId));
    }
    QString Tooltip(int commandId) {
        // A preset value, so a call that reports success without writing the text is noticed.
        QString text = "unset";
        EXPECT_TRUE(m_area.GetTooltipText(commandId, &text)) << commandId;
        return text;
    }
    // The check state of the event that one click on the button fires; -1 when none fires.
    int ClickCheckState(int commandId) {
        int checkState = -1;
        // Expects exactly one event for the click. The expectation is verified and cleared right
        // after the click, so the helper can be called repeatedly in a test and a missing event is
        // blamed on the click that caused it.
        EXPECT_CALL(m_controller, FireEvent(_)).WillOnce([&](CUIEventBase& event) {
            auto* action = dynamic_cast<CActionEvent*>(&event);
            EXPECT_NE(action, nullptr);
            // EXPECT_NE only records the failure and carries on, so the null pointer has to be
            // caught here before it is used.
            if (!action) return false;
            EXPECT_EQ(action->GetActionId(), commandId);
            checkState = action->GetCheckState();
            return true;
        });
        QTest::mouseClick(Tool(commandId), Qt::LeftButton);
        ::testing::Mock::VerifyAndClearExpectations(&m_controller);
        return checkState;
    }

    QWidget m_parent;
    NiceMock<MockUIController> m_controller;
    FakeTextResource m_texts;
    CToolbarArea m_area;
    QWidget* m_window = nullptr;
};

TEST_F(ToolbarAreaTest, CreatesAVisibleToolbarOfButtonHeight) {
    EXPECT_EQ(m_window->parentWidget(), &m_parent);
    EXPECT_EQ(m_area.GetWindow(), m_window);
    EXPECT_TRUE(m_window->isVisible());
    auto* toolbar = qobject_cast<QToolBar*>(m_window);
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->iconSize(), QSize(16, 15));
    // The height is known before the first button is added because a temporary button is measured.
    // It must leave no action behind.
    EXPECT_TRUE(toolbar->actions().isEmpty()) << "the measuring button is gone";

    m_area.AddIconButton(1, SolidIcon(Qt::red), 2, "Red");
    EXPECT_GE(m_area.GetHeight(), Tool(1)->sizeHint().height());
}

// Type 0 is a check button that starts checked, 1 one that starts unchecked and 2 a push button.
// Other values, such as 3 and -1, give a push button that starts disabled.
TEST_F(ToolbarAreaTest, ButtonTypesGiveStyleAndInitialState) {
    const struct {
        int type;
        bool checkable;
        bool checked;
        bool enabled;
    } cases[] = {
        {0, true, true, true},    {1, true, false, true},    {2, false, false, true},
        {3, false, false, false}, {-1, false, false, false},
    };
    int commandId = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        m_area.AddIconButton(++commandId, SolidIcon(Qt::red), c.type, "Tip");
        QToolButton* tool = Tool(commandId);
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->isCheckable(), c.checkable);
        EXPECT_EQ(tool->isChecked(), c.checked);
        EXPECT_EQ(tool->isEnabled(), c.enabled);
        // The text passed in is only a tooltip and must not appear as a caption on the button.
        EXPECT_TRUE(tool->text().isEmpty());
    }
}

// The event carries the state after the click has toggled the button. Button 1 starts unchecked,
// so its clicks report checked and then unchecked, while button 2 starts checked and reports
// unchecked first. A push button gives the same "not checkable" value each time.
TEST_F(ToolbarAreaTest, ClickReportsTheCheckStateAfterTheToggle) {
    m_area.AddIconButton(1, SolidIcon(Qt::red), 1, "Check");
    m_area.AddIconButton(2, SolidIcon(Qt::green), 0, "Checked");
    m_area.AddIconButton(3, SolidIcon(Qt::blue), 2, "Push");

    EXPECT_EQ(ClickCheckState(1), CActionEvent::kCheckStateChecked);
    EXPECT_EQ(ClickCheckState(1), CActionEvent::kCheckStateUnchecked);
    EXPECT_EQ(ClickCheckState(2), CActionEvent::kCheckStateUnchecked);
    EXPECT_EQ(ClickCheckState(3), CActionEvent::kCheckStateNotCheckable);
    EXPECT_EQ(ClickCheckState(3), CActionEvent::kCheckStateNotCheckable);

    // Covers both clicks that follow: one on a disabled button, and one on an enabled button after
    // the controller has been taken away.
    EXPECT_CALL(m_controller, FireEvent(_)).Times(0);
    m_area.EnableButton(3, false);
    QTest::mouseClick(Tool(3), Qt::LeftButton);
    m_area.SetController(nullptr);
    QTest::mouseClick(Tool(1), Qt::LeftButton);
}

// Exactly 255 characters still fit. From 256 on, the first 255 are kept and three dots are added,
// so the result is 258 characters long, longer than the limit itself.
TEST_F(ToolbarAreaTest, TooltipIsCutAfter255Characters) {
    const struct {
        int length;
        QString expected;
    } cases[] = {
        {0, QString()},
        {254, QString(254, 'x')},
        {255, QString(255, 'x')},
        {256, QString(255, 'x') + "..."},
        {300, QString(255, 'x') + "..."},
    };
    for (const auto& c : cases) {
        // The length also serves as the command id, which keeps the five buttons apart.
        m_area.AddIconButton(c.length, SolidIcon(Qt::red), 2, QString(c.length, 'x'));
        EXPECT_EQ(Tooltip(c.length), c.expected) << c.length;
    }
}

// The text is chosen when the tooltip is asked for, depending on whether the button is enabled at
// that moment. The button's own text is kept meanwhile: "Never enabled" appears once button 2,
// created disabled by type 9, is enabled.
TEST_F(ToolbarAreaTest, DisabledButtonShowsTheDisabledText) {
    m_area.AddIconButton(1, SolidIcon(Qt::red), 2, "Refresh");
    m_area.AddIconButton(2, SolidIcon(Qt::red), 9, "Never enabled");
    EXPECT_EQ(Tooltip(1), "Refresh");
    EXPECT_EQ(Tooltip(2), "Not now");

    m_area.EnableButton(1, false);
    EXPECT_EQ(Tooltip(1), "Not now");
    m_area.EnableButton(1, true);
    EXPECT_EQ(Tooltip(1), "Refresh");
    m_area.EnableButton(2, true);
    EXPECT_EQ(Tooltip(2), "Never enabled");

    // Without a text resource the area falls back to a built-in English text instead of an empty
    // tooltip.
    m_area.SetTextResource(nullptr);
    m_area.EnableButton(2, false);
    EXPECT_EQ(Tooltip(2), "This button is currently disabled!");

    QString text = "unset";
    // An unknown button gives false and leaves the caller's string as it was. A null target also
    // gives false, even though button 1 exists.
    EXPECT_FALSE(m_area.GetTooltipText(99, &text));
    EXPECT_EQ(text, "unset");
    EXPECT_FALSE(m_area.GetTooltipText(1, nullptr));
}

TEST_F(ToolbarAreaTest, HoveringShowsTheAreasTooltip) {
    m_area.AddIconButton(1, SolidIcon(Qt::red), 3, "Refresh");
    QToolButton* tool = Tool(1);
    // Sends the tooltip event directly, so the test need not wait for the hover delay. Type 3
    // creates the button disabled, which is why the replacement text is expected and not
    // "Refresh".
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), tool->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(tool, &help);
    EXPECT_EQ(QToolTip::text(), "Not now");
    // The tooltip is shared by the whole application, so it is hidden before another test reads
    // it.
    QToolTip::hideText();
}

TEST_F(ToolbarAreaTest, TooltipThatLooksLikeMarkupIsShownAsWritten) {
    const QString dtmText = QStringLiteral("<i>Refresh</i> <a href=x>now</a>");
    m_area.AddIconButton(1, SolidIcon(Qt::red), 2, dtmText);
    QToolButton* tool = Tool(1);
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), tool->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(tool, &help);
    QTextDocument shown;
    // Reads the tooltip the way Qt would render it. If the text had not been escaped, the tags
    // would be gone from the plain text and only the words would be left.
    shown.setHtml(QToolTip::text());
    EXPECT_EQ(shown.toPlainText(), dtmText);
    QToolTip::hideText();
}

TEST_F(ToolbarAreaTest, RemovedButtonLeavesTheOthersTooltips) {
    m_area.AddIconButton(1, SolidIcon(Qt::red), 2, "First");
    m_area.AddSeparator();
    m_area.AddIconButton(2, SolidIcon(Qt::green), 2, "Second");
    auto* toolbar = qobject_cast<QToolBar*>(m_window);
    // Two buttons and the separator between them, each as an action of its own.
    ASSERT_EQ(toolbar->actions().size(), 3);
    EXPECT_TRUE(toolbar->actions().at(1)->isSeparator());

    m_area.RemoveButton(1);
    m_area.RemoveButton(77);
    // The button has to be gone from the toolbar's children at once, without the event loop
    // running. An unknown id such as 77 is ignored, and the separator stays, which leaves two
    // actions.
    EXPECT_EQ(Tool(1), nullptr);
    EXPECT_EQ(toolbar->actions().size(), 2);
    QString text;
    EXPECT_FALSE(m_area.GetTooltipText(1, &text));
    EXPECT_EQ(Tooltip(2), "Second");

    // A button added after a removal must get its own tooltip, not one shifted or left over from
    // the removed entry.
    m_area.AddIconButton(3, SolidIcon(Qt::blue), 2, "Third");
    EXPECT_EQ(Tooltip(3), "Third");
    m_area.EnableButton(77, false);
}

TEST_F(ToolbarAreaTest, BitmapButtonsMakeBlackTransparentAndSkipWhatDoesNotLoad) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Twice the icon size in both directions, so loading also has to scale it down. The format has
    // no alpha channel, so any transparency found later comes from the treatment of black.
    QImage bitmap(32, 30, QImage::Format_RGB32);
    bitmap.fill(Qt::black);
    for (int y = 0; y < 30; ++y)
        for (int x = 16; x < 32; ++x) bitmap.setPixelColor(x, y, Qt::red);
    const QString path = dir.filePath("tool.bmp");
    ASSERT_TRUE(bitmap.save(path));

    m_area.AddFileButton(1, path, 2, "From file");
    ASSERT_NE(Tool(1), nullptr);
    const QImage icon = Tool(1)->icon().pixmap(QSize(16, 15)).toImage();
    ASSERT_EQ(icon.size(), QSize(16, 15));
    // Both samples lie well away from the colour edge, which falls at x = 8 after scaling, where
    // the colours could blend. Pixel (2, 7) comes from around (4, 14) in the black half and (13,
    // 7) from around (26, 14) in the red half.
    EXPECT_EQ(qAlpha(icon.pixel(2, 7)), 0);
    EXPECT_EQ(icon.pixelColor(13, 7), QColor(Qt::red));
    EXPECT_EQ(Tooltip(1), "From file");

    m_area.AddFileButton(2, dir.filePath("missing.bmp"), 2, "Missing");
    m_area.AddResourceButton(3, 4711, 2, "No such resource");
    m_area.AddIconButton(4, QIcon(), 2, "No icon");
    // A missing file, an unknown resource number and a null icon are all skipped completely: no
    // button, no tooltip entry and no action in the toolbar.
    for (int id : {2, 3, 4}) {
        EXPECT_EQ(Tool(id), nullptr) << id;
        QString text;
        EXPECT_FALSE(m_area.GetTooltipText(id, &text)) << id;
    }
    EXPECT_EQ(qobject_cast<QToolBar*>(m_window)->actions().size(), 1);
}

TEST_F(ToolbarAreaTest, UpdatesAndVisibilityFlagLeaveTheToolbarAlone) {
    m_area.AddIconButton(1, SolidIcon(Qt::red), 2, "Tip");
    m_area.UpdateUI(1, "<DTMInfo/>");
    EXPECT_TRUE(Tool(1)->isEnabled());
    EXPECT_TRUE(m_area.IsVisible());
    // SetVisible only changes the flag that IsVisible returns. The toolbar widget itself stays on
    // screen.
    m_area.SetVisible(false);
    EXPECT_FALSE(m_area.IsVisible());
    EXPECT_TRUE(m_window->isVisible());
}

// Each call must be harmless both before Create and after the parent has destroyed the toolbar.
// Nothing added in the meantime is stored for later.
TEST(ToolbarAreaLifetimeTest, WithoutToolbarNothingIsAdded) {
    CToolbarArea area;
    area.AddIconButton(1, SolidIcon(Qt::red), 2, "Tip");
    area.AddSeparator();
    area.EnableButton(1, false);
    area.RemoveButton(1);
    QString text;
    EXPECT_FALSE(area.GetTooltipText(1, &text));

    // Destroyed by its parent: the area's buttons go with it.
    auto parent = std::make_unique<QWidget>();
    ASSERT_NE(area.Create(parent.get()), nullptr);
    area.AddIconButton(1, SolidIcon(Qt::red), 2, "Tip");
    // Deletes the toolbar as a child of the parent. The area must then report a null window and
    // drop its tooltip entries too, so that later calls do not reach deleted buttons.
    parent.reset();
    EXPECT_EQ(area.GetWindow(), nullptr);
    EXPECT_FALSE(area.GetTooltipText(1, &text));
    area.EnableButton(1, true);
    area.RemoveButton(1);
    area.AddIconButton(2, SolidIcon(Qt::red), 2, "Tip");
}

}  // namespace
}  // namespace tavrik
