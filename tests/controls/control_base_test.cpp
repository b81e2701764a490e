// What every control shares, as the text control shows it: the state indicator rule, the
// enabled rule and the windows taken as one rectangle.
#include "tavrik/controls/fdt_control_base.h"
#include "tavrik/controls/label_column.h"
#include "tavrik/controls/text_control.h"
#include "tavrik/model/indicator_state.h"
#include "tests/controls/controls_fixture.h"

namespace tavrik {
namespace {

using testing::ControlsTest;

// Drives a real text control against the fixture's view and controller and checks what shows on
// its windows. Control data goes in as XML through Apply, and the tests read back the indicator's
// state, icon and tooltip, the edit's read-only flag and the geometry of the label, indicator,
// edit and unit windows. Permission to edit is a fixture flag that a test sets before it builds or
// refreshes a control. The last tests cover a control whose windows were destroyed or never
// created.
class ControlBaseTest : public ControlsTest {
protected:
    ControlBaseTest() {
        // These ids are text ids, not icon numbers: text 29 belongs to Refreshing, while icon 29
        // in the table below is the one for NotAvailable.
        m_texts.SetUiText(28, QStringLiteral("Value is not available!"));
        m_texts.SetUiText(29, QStringLiteral("This value is read from device periodically!"));
        m_texts.SetUiText(30, QStringLiteral("This value is modified!"));
    }

    std::unique_ptr<CFdtTextControl> TextControl(bool enableIconTooltip) {
        auto control =
            std::make_unique<CFdtTextControl>(1, &m_view, &m_controller, enableIconTooltip);
        // The windows exist only after this call, so it must come before anything that reads the
        // icon or the geometry.
        control->Create();
        control->SetTag(QStringLiteral("t"));
        return control;
    }

    static int ShownIcon(const CFdtTextControl& control) {
        // A property that was never set reads as 0, which no test expects, so a missing icon fails
        // the comparison.
        return control.IndicatorWindow()->property(kIndicatorIconProperty).toInt();
    }
};

// The order is NotAvailable, Refreshing, Invalid, Modified, then Normal, and the first that
// applies hides the rest: refreshing='1' with modified='1' gives Refreshing and icon 16. The
// tooltip flag governs only the fixed texts; an Invalid state shows its own message even when the
// flag is false.
TEST_F(ControlBaseTest, FirstMatchingRuleDecides) {
    struct Case {
        const char* attributes;
        bool enableIconTooltip;
        int state;
        int icon;
        const char* tooltip;  // null: none
    };
    // Flags count only in their numeric form: available='false' and modified='true' both leave the
    // state Normal. For semanticError presence is enough, so an empty one still gives Invalid, but
    // with no text there is no tooltip.
    const Case cases[] = {
        {"", false, Normal, 34, nullptr},
        {"", true, Normal, 34, nullptr},
        {"available='0' modified='1'", false, NotAvailable, 29, nullptr},
        {"available='0' refreshing='1'", true, NotAvailable, 29, "Value is not available!"},
        {"available='false'", false, Normal, 34, nullptr},
        {"refreshing='1' semanticError='bad'", false, Refreshing, 16, nullptr},
        {"refreshing='1' modified='1'", true, Refreshing, 16,
         "This value is read from device periodically!"},
        {"semanticError='out of range' modified='1'", false, Invalid, 30, "out of range"},
        {"semanticError='out of range'", true, Invalid, 30, "out of range"},
        {"semanticError=''", true, Invalid, 30, nullptr},
        {"modified='1'", false, Modified, 31, nullptr},
        {"modified='1'", true, Modified, 31, "This value is modified!"},
        {"modified='true'", true, Normal, 34, nullptr},
        // The typed text against the validator comes before the semantic error.
        {"value='abc' semanticError='bad'", false, Invalid, 30,
         "Input is not a valid whole number"},
        {"value='5' semanticError='bad'", false, Invalid, 30, "bad"},
        {"value='abc' refreshing='1'", false, Refreshing, 16, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        // A new control for each row keeps the attributes of one row from affecting the next.
        const auto control = TextControl(c.enableIconTooltip);
        // An empty edit fails a numeric validator: only the rows with a value have one.
        const bool withValue = QString::fromUtf8(c.attributes).contains(QStringLiteral("value="));
        Apply(*control, QStringLiteral("<ControlData tag='t' %1>%2</ControlData>")
                            .arg(QString::fromUtf8(c.attributes),
                                 withValue ? QStringLiteral("<Validator type='numericRange' "
                                                            "min='0' max='10'/>")
                                           : QString()));
        EXPECT_EQ(control->GetIndicatorState(), c.state);
        EXPECT_EQ(ShownIcon(*control), c.icon);
        QWidget* indicator = control->IndicatorWindow();
        // Rows with a null tooltip assert that none is set; the text is compared only where one is
        // expected.
        EXPECT_EQ(m_view.HasToolTip(indicator), c.tooltip != nullptr);
        if (c.tooltip) {
            EXPECT_EQ(m_view.ToolTip(indicator), QString::fromUtf8(c.tooltip));
        }
    }
}

TEST_F(ControlBaseTest, ViewHearsOnlyOfChanges) {
    const auto control = TextControl(false);
    EXPECT_EQ(ShownIcon(*control), 34);
    Apply(*control, "<ControlData modified='1'/>");
    Apply(*control, "<ControlData modified='1'/>");
    // The second identical update is not reported, and neither is the initial icon 34, so the
    // count is 1 and not 2 or 3.
    EXPECT_EQ(m_view.IndicatorUpdates(), 1);
    Apply(*control, "<ControlData semanticError='e'/>");
    EXPECT_TRUE(m_view.HasToolTip(control->IndicatorWindow()));
    // Absent attributes fall back to their defaults on every update.
    Apply(*control, "<ControlData/>");
    EXPECT_EQ(control->GetIndicatorState(), Normal);
    EXPECT_FALSE(m_view.HasToolTip(control->IndicatorWindow()));
    // Three changes so far: to Modified, to Invalid and back to Normal. The next update spells out
    // a default, stays Normal and adds nothing.
    EXPECT_EQ(m_view.IndicatorUpdates(), 3);
    Apply(*control, "<ControlData available='1'/>");
    EXPECT_EQ(m_view.IndicatorUpdates(), 3);
}

// The edit is writable only when the description, the data and the permission all agree. The two
// enabled attributes are read differently: the data accepts '1' and 'true', the description
// accepts '1' but not 'true'.
TEST_F(ControlBaseTest, EditIsReadOnlyUnlessEnabledAndAllowed) {
    struct Case {
        const char* descriptionEnabled;
        const char* dataEnabled;
        bool editingAllowed;
        bool readOnly;
    };
    const Case cases[] = {
        {"1", "1", true, false}, {"1", "true", true, false},   {"1", "", true, true},
        {"1", "0", true, true},  {"1", "false", true, true},   {"1", "1", false, true},
        {"0", "1", true, true},  {"true", "true", true, true},
    };
    for (const Case& c : cases) {
        const QString trace = QStringLiteral("description %1, data %2, allowed %3")
                                  .arg(c.descriptionEnabled, c.dataEnabled)
                                  .arg(c.editingAllowed);
        SCOPED_TRACE(trace.toStdString());
        // Set before the control is built, so that both the build and the update see this row's
        // permission.
        m_editingAllowed = c.editingAllowed;
        const auto control = BuildAs<CFdtTextControl>(
            QStringLiteral("<FdtTextControl tag='t' enabled='%1'/>").arg(c.descriptionEnabled));
        Apply(*control, QStringLiteral("<ControlData enabled='%1'/>").arg(c.dataEnabled));
        EXPECT_EQ(control->EditWindow()->isReadOnly(), c.readOnly);
    }
    // A later permission is taken up by RefreshEnabledState, except by a control the
    // description disabled.
    m_editingAllowed = false;
    const auto control = BuildAs<CFdtTextControl>("<FdtTextControl/>");
    const auto disabled = BuildAs<CFdtTextControl>("<FdtTextControl enabled='0'/>");
    // With no enabled attribute the data counts as enabled, unlike the empty value in the table,
    // so only the permission holds this control back.
    Apply(*control, "<ControlData/>");
    EXPECT_TRUE(control->EditWindow()->isReadOnly());
    m_editingAllowed = true;
    control->RefreshEnabledState();
    disabled->RefreshEnabledState();
    EXPECT_FALSE(control->EditWindow()->isReadOnly());
    EXPECT_TRUE(disabled->EditWindow()->isReadOnly());
}

// Windows run left to right with no gap between label and indicator and 10 pixels before the edit
// and the unit: 160 + 16 + 10 = 186, then 186 + 150 + 10 = 346. The total width is 346 + 50 = 396,
// and the height is that of the tallest window, the label.
TEST_F(ControlBaseTest, FourWindowsSitSideBySideAndMoveTogether) {
    const auto control = TextControl(false);
    EXPECT_EQ(control->LabelWindow()->geometry(), QRect(0, 0, 160, 32));
    EXPECT_EQ(control->IndicatorWindow()->geometry(), QRect(160, 0, 16, 16));
    EXPECT_EQ(control->EditWindow()->geometry(), QRect(186, 0, 150, 24));
    EXPECT_EQ(control->UnitWindow()->geometry(), QRect(346, 0, 50, 24));
    EXPECT_EQ(control->GetSize(), QSize(396, 32));
    EXPECT_EQ(control->GetPosition(), QPoint(0, 0));
    for (QWidget* window : {static_cast<QWidget*>(control->LabelWindow()),
                            static_cast<QWidget*>(control->EditWindow())})
        EXPECT_EQ(window->parentWidget(), m_view.GetWindow());

    control->SetPosition(30, 40);
    EXPECT_EQ(control->GetPosition(), QPoint(30, 40));
    EXPECT_EQ(control->GetSize(), QSize(396, 32));
    // Each window keeps its offset from the control's corner: 186 + 30 = 216 here and 346 + 30 =
    // 376 for the unit.
    EXPECT_EQ(control->EditWindow()->pos(), QPoint(216, 40));
    EXPECT_EQ(control->UnitWindow()->pos(), QPoint(376, 40));
    // A hidden window still counts.
    control->Show(false);
    EXPECT_EQ(control->GetSize(), QSize(396, 32));

    control->Destroy();
    EXPECT_EQ(control->GetSize(), QSize(0, 0));
    EXPECT_EQ(m_view.ChildWindowCount(), 0);
    // Nothing is asserted after these calls; they must simply do no harm once the windows are
    // gone.
    control->SetPosition(1, 1);
    control->Show(true);
}

TEST_F(ControlBaseTest, UnionStartsFromTheFirstWindowNotFromTheOrigin) {
    const auto control = TextControl(false);
    control->SetPosition(100, 50);
    control->LabelWindow()->move(120, 60);  // no longer the top-left
    // The corners are inclusive. Left 120 comes from the moved label and top 50 from the other
    // windows; right is the unit's 100 + 346 + 50 - 1 = 495, and bottom is the label's 60 + 32 - 1
    // = 91. A union begun from an empty rectangle at the origin would wrongly start at 0, 0.
    EXPECT_EQ(control->GetBoundingRect(), QRect(QPoint(120, 50), QPoint(495, 91)));
}

TEST_F(ControlBaseTest, LabelColumnWidthIsTakenAtConstruction) {
    std::unique_ptr<CFdtTextControl> control;
    {
        // The scope ends before Create runs, so the width of 90 has to be stored by the
        // constructor. The edit then starts at 90 + 16 + 10 = 116.
        const CLabelColumnScope scope(90);
        control = std::make_unique<CFdtTextControl>(1, &m_view, &m_controller, false);
    }
    control->Create();
    EXPECT_EQ(control->LabelWindow()->width(), 90);
    EXPECT_EQ(control->IndicatorWindow()->x(), 90);
    EXPECT_EQ(control->EditWindow()->x(), 116);
}

TEST_F(ControlBaseTest, WithoutViewWindowThereAreNoWindows) {
    CFdtTextControl control(1, nullptr, &m_controller, false);
    control.Create();
    EXPECT_EQ(control.EditWindow(), nullptr);
    EXPECT_EQ(control.GetSize(), QSize(0, 0));
    // The data touches value, label, visibility and length, so each of these paths must cope with
    // null windows, as must SetLabel and Commit after it.
    control.Update(Element("<ControlData value='1' label='x' visible='0' stringLength='2'/>"));
    control.SetLabel(QStringLiteral("x"));
    control.Commit();
}

}  // namespace
}  // namespace tavrik
