// The text control: the steps of Update and their errors, committing what was typed, the
// limit and showing or hiding the control.
#include "tavrik/controls/ip_address_field.h"
#include "tavrik/controls/text_control.h"
#include "tavrik/model/indicator_state.h"
#include "tests/controls/controls_fixture.h"

#include <QFocusEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <stdexcept>

namespace tavrik {
namespace {

using testing::ControlsTest;

// The tests drive a control built from XML with synthetic key and focus events. They read the
// result from m_sent, which holds the events that reached the controller, and from the tooltips
// and child windows known to m_view.
class TextControlTest : public ControlsTest {
protected:
    // The validator's XML is pasted in as the child of the control element. With the default empty
    // string the control has no validator, so an Invalid state can then only come from a refused
    // event.
    std::unique_ptr<CFdtTextControl> Speed(const char* validator = "") {
        auto control = BuildAs<CFdtTextControl>(
            QStringLiteral("<FdtTextControl controlId='9' tag='speed'>%1</FdtTextControl>")
                .arg(QString::fromUtf8(validator)));
        // The view id is set by hand while the control id 9 and the tag come from the XML. The
        // first test expects all three back in the event.
        control->SetViewId(3);
        return control;
    }

    // Sends the focus loss straight to the edit, so no shown window or real keyboard focus is
    // needed. The reason matters: the control tells leaving by Tab from losing the focus to a
    // popup.
    static void LeaveEdit(QWidget* edit) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &out);
    }

    static constexpr const char* kNumeric = "<Validator type='numericRange' min='0' max='100'/>";
};

TEST_F(TextControlTest, InvalidTextShowsWhileTypingAndIsSentOnReturn) {
    const auto control = Speed(kNumeric);
    CFdtEdit* edit = control->EditWindow();
    QTest::keyClicks(edit, QStringLiteral("abc"));
    // The check runs on each change of the text, so the indicator and its tooltip are wrong before
    // anything is committed.
    EXPECT_EQ(control->GetIndicatorState(), Invalid);
    EXPECT_EQ(m_view.ToolTip(control->IndicatorWindow()),
              QStringLiteral("Input is not a valid whole number"));
    EXPECT_TRUE(m_sent.empty());

    QTest::keyClick(edit, Qt::Key_Return);
    // Invalid text is not held back. It goes out as typed with valid set to false, and the
    // receiver decides what to do with it.
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_sent[0].viewId, 3);
    EXPECT_EQ(m_sent[0].controlId, 9);
    EXPECT_EQ(m_sent[0].tag, QStringLiteral("speed"));
    EXPECT_EQ(m_sent[0].text, QStringLiteral("abc"));
    EXPECT_FALSE(m_sent[0].valid);

    // Nothing typed since: neither a second Return nor leaving the edit sends again.
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Enter);
    LeaveEdit(edit);
    EXPECT_EQ(m_sent.size(), 1u);

    // The three backspaces take away "abc", which the commit left in the edit, so the text becomes
    // "42". That typing also marks the edit as changed again, which is why leaving it now sends a
    // second event.
    QTest::keyClicks(edit, QStringLiteral("\b\b\b42"));
    EXPECT_EQ(control->GetIndicatorState(), Normal);
    LeaveEdit(edit);
    ASSERT_EQ(m_sent.size(), 2u);
    EXPECT_EQ(m_sent[1].text, QStringLiteral("42"));
    EXPECT_TRUE(m_sent[1].valid);
}

TEST_F(TextControlTest, OnlyTheReleaseOfReturnCommits) {
    const auto control = Speed();
    CFdtEdit* edit = control->EditWindow();
    QTest::keyClicks(edit, QStringLiteral("7"));
    // A press without its release. Return stays down while Tab is pressed and released, so neither
    // a press of Return nor the release of another key may commit the "7".
    QTest::keyPress(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(m_sent.empty());
    QTest::keyRelease(edit, Qt::Key_Return);
    EXPECT_EQ(m_sent.size(), 1u);
    // The context menu taking the focus is not leaving the edit.
    QTest::keyClicks(edit, QStringLiteral("8"));
    // The "8" typed just before is still uncommitted. If this focus loss counted as leaving the
    // edit, the count below would be 2.
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(edit, &popup);
    EXPECT_EQ(m_sent.size(), 1u);
}

TEST_F(TextControlTest, UpdateWithValueClearsWhatWasTyped) {
    const auto control = Speed();
    CFdtEdit* edit = control->EditWindow();
    QTest::keyClicks(edit, QStringLiteral("12"));
    // The new value replaces both the text and the mark that something was typed. Leaving the edit
    // therefore must not send the controller's own "5" back to it.
    Apply(*control, "<ControlData value='5'/>");
    EXPECT_EQ(edit->text(), QStringLiteral("5"));
    LeaveEdit(edit);
    EXPECT_TRUE(m_sent.empty());
    // An update without a value leaves the typing alone.
    QTest::keyClicks(edit, QStringLiteral("0"));
    // The limit step still runs here but 10 leaves "50" whole, and it must not drop the mark of
    // typing. The "0" was typed behind the "5", so the commit sends "50".
    Apply(*control, "<ControlData stringLength='10'/>");
    LeaveEdit(edit);
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_sent[0].text, QStringLiteral("50"));
}

TEST_F(TextControlTest, RefusedEventBecomesTheSemanticError) {
    const auto control = Speed();
    // While m_failure holds a text, the event is refused with it. The control has no validator, so
    // the Invalid state and the tooltip below come from the refusal alone.
    m_failure = QStringLiteral("Speed too high");
    QTest::keyClicks(control->EditWindow(), QStringLiteral("900"));
    QTest::keyClick(control->EditWindow(), Qt::Key_Return);
    EXPECT_TRUE(control->HasSemanticError());
    EXPECT_EQ(control->GetIndicatorState(), Invalid);
    EXPECT_EQ(m_view.ToolTip(control->IndicatorWindow()), QStringLiteral("Speed too high"));
    // An accepted event keeps the error until control data say otherwise.
    m_failure = QString();
    // Something has to be typed again, because Return on an unchanged edit sends nothing and would
    // not show what an accepted event does to the error.
    QTest::keyClicks(control->EditWindow(), QStringLiteral("1"));
    QTest::keyClick(control->EditWindow(), Qt::Key_Return);
    EXPECT_EQ(control->GetIndicatorState(), Invalid);
    // Control data without a single attribute are enough to clear the error.
    Apply(*control, "<ControlData/>");
    EXPECT_EQ(control->GetIndicatorState(), Normal);
}

TEST_F(TextControlTest, NoControllerNoEvent) {
    // The third argument is the controller, here null. Typing and committing must work without
    // one.
    CFdtTextControl control(1, &m_view, nullptr, false);
    control.Create();
    QTest::keyClicks(control.EditWindow(), QStringLiteral("1"));
    QTest::keyClick(control.EditWindow(), Qt::Key_Return);
    // The mark of typing stays because nothing was sent. Only a commit that reaches a controller
    // may clear it.
    EXPECT_TRUE(control.EditWindow()->isModified());
}

TEST_F(TextControlTest, UpdateAppliesTextsTooltipAndVisibility) {
    const auto control = Speed();
    Apply(*control, "<ControlData value='12' label='Speed' unit='rpm' tooltip='Motor speed'/>");
    EXPECT_EQ(control->EditWindow()->text(), QStringLiteral("12"));
    EXPECT_EQ(control->LabelWindow()->text(), QStringLiteral("Speed"));
    EXPECT_EQ(control->UnitWindow()->text(), QStringLiteral("rpm"));
    EXPECT_EQ(m_view.ToolTip(control->LabelWindow()), QStringLiteral("Motor speed"));

    Apply(*control, "<ControlData visible='0'/>");
    // isHidden reads whether the widget itself was hidden. isVisible would be false for the
    // children of a window that was never shown, whatever the control did.
    for (QWidget* window : {static_cast<QWidget*>(control->LabelWindow()),
                            static_cast<QWidget*>(control->IndicatorWindow()),
                            static_cast<QWidget*>(control->EditWindow()),
                            static_cast<QWidget*>(control->UnitWindow())})
        EXPECT_TRUE(window->isHidden()) << window->objectName().toStdString();
    // Absent attributes keep the texts; absent visible shows again; empty tooltip removes.
    Apply(*control, "<ControlData tooltip=''/>");
    EXPECT_FALSE(control->EditWindow()->isHidden());
    EXPECT_FALSE(control->UnitWindow()->isHidden());
    EXPECT_EQ(control->EditWindow()->text(), QStringLiteral("12"));
    EXPECT_EQ(control->LabelWindow()->text(), QStringLiteral("Speed"));
    EXPECT_FALSE(m_view.HasToolTip(control->LabelWindow()));
}

// The order of the steps shows in the cases: the value is set first, then the text is cut to
// stringLength, and visible comes last. The order of the attributes in the XML does not count, as
// the last case has visible ahead of stringLength and still fails before hiding.
TEST_F(TextControlTest, UpdateErrorsKeepTheStepsDoneAndEndTheBlock) {
    struct Case {
        const char* data;
        const char* error;
        const char* text;  // the edit after the failed update
        // False in each case, since the failing step is either ahead of visible or visible itself.
        bool hidden;
    };
    const Case cases[] = {
        {"<ControlData value='ABCDEFG' enabled='yes' visible='0'/>", "Input format is not valid",
         "ABCDEFG", false},
        {"<ControlData value='ABCDEFG' stringLength='5' visible='TRUE'/>",
         "Input format is not valid", "ABCDE", false},
        {"<ControlData value='ABCDEFG' stringLength='' visible='0'/>", "Input is empty", "ABCDEFG",
         false},
        {"<ControlData value='ABCDEFG' stringLength='x' visible='0'/>", "Input format is not valid",
         "ABCDEFG", false},
        {"<ControlData value='ABCDEFG' visible='0' stringLength='99999999999'/>",
         "Value is out of range", "ABCDEFG", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const auto control = Speed();
        try {
            Apply(*control, QString::fromUtf8(c.data));
            // ADD_FAILURE records the failure and goes on, so the state of the edit and the
            // remaining cases are still checked.
            ADD_FAILURE() << "no error";
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
        EXPECT_EQ(control->EditWindow()->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(control->EditWindow()->isHidden(), c.hidden);
        // Events flow again.
        m_sent.clear();
        // The case with stringLength='5' leaves a full edit, "ABCDE", which would refuse another
        // character. Without emptying it first nothing would be typed and no event sent.
        control->EditWindow()->clear();
        QTest::keyClicks(control->EditWindow(), QStringLiteral("1"));
        QTest::keyClick(control->EditWindow(), Qt::Key_Return);
        // Update blocks events while it works. One event here proves that the block ended although
        // the update left by an exception.
        EXPECT_EQ(m_sent.size(), 1u);
    }
}

TEST_F(TextControlTest, UpdateReplacesTheValidator) {
    const auto control = Speed(kNumeric);
    // Data without a Validator element remove the one the control was built with. That is why
    // "abc" is Normal here although the numeric validator would refuse it.
    Apply(*control, "<ControlData value='abc'/>");
    EXPECT_EQ(control->GetValidator(), nullptr);
    EXPECT_EQ(control->GetIndicatorState(), Normal);
    // The same text now passes as hexadecimal digits, while "xyz" below does not. Each update
    // brings its own validator, since the previous one does not outlive it.
    Apply(*control, "<ControlData value='abc'><Validator type='numericRange_hex'/></ControlData>");
    EXPECT_EQ(control->GetIndicatorState(), Normal);
    Apply(*control, "<ControlData value='xyz'><Validator type='numericRange_hex'/></ControlData>");
    EXPECT_EQ(control->GetIndicatorState(), Invalid);
    EXPECT_FALSE(control->GetValidationMessage().isEmpty());
}

TEST_F(TextControlTest, LimitCutsTheTextToItsStart) {
    struct Case {
        int limit;
        const char* text;
        // What the edit reports afterwards. 32767 is the default of QLineEdit, so a limit of zero
        // or less puts the edit back to unlimited typing.
        int maxLength;
    };
    const Case cases[] = {
        {5, "ABCDE", 5},
        {7, "ABCDEFG", 7},
        {10, "ABCDEFG", 10},
        {-1, "ABCDEFG", 32767},
        {-5, "ABCDEFG", 32767},
        // 0 is no limit at all, as the edit takes it.
        {0, "ABCDEFG", 32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        const auto control = Speed();
        control->EditWindow()->setText(QStringLiteral("ABCDEFG"));
        // Starting with the cursor at the front makes sure that a cursor at the limit afterwards
        // was put there by SetLimitText.
        control->EditWindow()->setCursorPosition(0);
        control->SetLimitText(c.limit);
        EXPECT_EQ(control->EditWindow()->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(control->EditWindow()->maxLength(), c.maxLength);
        // Only a limit that really cuts the seven characters moves the cursor. Limit 5 leaves
        // "ABCDE" with the cursor at 5, while 7 and 10 change nothing in the text.
        if (c.limit > 0 && c.limit < 7) {
            EXPECT_EQ(control->EditWindow()->cursorPosition(), c.limit);
        }
    }
    const auto control = Speed();
    // The same cut by way of Update, where the value has to be in the edit before the limit is
    // applied to it.
    Apply(*control, "<ControlData value='ABCDEFG' stringLength='5'/>");
    EXPECT_EQ(control->EditWindow()->text(), QStringLiteral("ABCDE"));
    EXPECT_EQ(control->EditWindow()->cursorPosition(), 5);
    EXPECT_EQ(control->GetLimit(), 5);
    // The edit is full, so both characters are dropped.
    QTest::keyClicks(control->EditWindow(), QStringLiteral("XY"));
    EXPECT_EQ(control->EditWindow()->text(), QStringLiteral("ABCDE"));
}

// Counts the queued calls a widget receives.
class QueuedCallCounter final : public QObject {
public:
    // The counter lives on the stack of one loop pass. Qt drops the filter when the counter is
    // destroyed, so the edit needs no call to remove it.
    explicit QueuedCallCounter(QObject* watched) { watched->installEventFilter(this); }
    // Returns false so that the counted call still reaches the edit and can do its work.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MetaCall) ++m_calls;
        return false;
    }
    int m_calls = 0;
};

// Qt takes away the selection of an edit without the focus when its window comes to the
// front, in a call it queues for the edit. An edit with nothing selected leaves nothing
// waiting: deleting an edit with a call still queued searches the whole queue for it.
TEST_F(TextControlTest, WindowActivationQueuesACallOnlyForASelectionToTakeAway) {
    const auto control = Speed();
    // The parts of an IP address are edits of their own, four to a control.
    CIPAddressField address(nullptr);
    // The cast gives both entries the same pointer type, which the braced list needs.
    for (QLineEdit* edit : {static_cast<QLineEdit*>(control->EditWindow()), address.Part(0)}) {
        SCOPED_TRACE(edit->metaObject()->className());
        edit->setText(QStringLiteral("120"));
        QueuedCallCounter counter(edit);
        QEvent activate(QEvent::WindowActivate);

        QApplication::sendEvent(edit, &activate);
        // Delivers the calls queued for this edit at once, without an event loop. The counter sees
        // a call only when it is delivered, not when it is queued.
        QCoreApplication::sendPostedEvents(edit, QEvent::MetaCall);
        EXPECT_EQ(counter.m_calls, 0);

        // Selects "12" of "120". The edit has no focus, so the next activation has a selection to
        // take away and exactly one call is expected.
        edit->setSelection(0, 2);
        QApplication::sendEvent(edit, &activate);
        QCoreApplication::sendPostedEvents(edit, QEvent::MetaCall);
        EXPECT_EQ(counter.m_calls, 1);
        EXPECT_FALSE(edit->hasSelectedText());
    }
}

TEST_F(TextControlTest, DestroyedControlIgnoresEverything) {
    const auto control = Speed(kNumeric);
    control->Destroy();
    EXPECT_EQ(m_view.ChildWindowCount(), 0);
    Apply(*control, "<ControlData value='1' label='x' unit='y' tooltip='z' visible='0'/>");
    // From here to the last line there is nothing to compare. The calls must find the windows gone
    // and return without touching them.
    control->SetLimitText(3);
    control->SetLabel(QStringLiteral("x"));
    control->Commit();
    control->RefreshEnabledState();
    control->Show(true);
    EXPECT_EQ(control->GetSize(), QSize(0, 0));
}

TEST_F(TextControlTest, ControlDeletedByTheEditModelDuringCommit) {
    // Not const as in the other tests, because the controller resets the pointer during the
    // commit.
    auto control = Speed();
    ON_CALL(m_controller, FireEvent(::testing::_)).WillByDefault([&control](CUIEventBase& event) {
        // The event is marked as failed before the control is deleted. On return the commit holds
        // an error text for a control that no longer exists, and it must not store it there.
        event.SetFailed(QStringLiteral("gone"));
        control.reset();
        return true;
    });
    QTest::keyClicks(control->EditWindow(), QStringLiteral("1"));
    // A QPointer turns null when its widget is deleted, so it can be asked after the control is
    // gone.
    QPointer<QWidget> edit = control->EditWindow();
    // The release of the key deletes the control while the edit's own key handling is still
    // running. The edit must therefore outlive the control until that handling has returned.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(control, nullptr);
    // Carries out the deletions put off by deleteLater, which otherwise wait for an event loop.
    // Only then must the edit be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(edit.isNull());
}

// The first row of dark pixels within the rectangle of the grabbed window, -1 for none.
int FirstInkRow(const QImage& image, const QRect& area) {
    // Dark means a grey value below 100 of 255, so background and faint edges of letters do not
    // count. bottom() and right() of a QRect lie inside it, hence the comparison with <=. The area
    // has to lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 100) return y;
    return -1;
}

TEST_F(TextControlTest, TheLabelsFirstLineSitsOnTheTextLineOfItsField) {
    // One line and a label that wraps to two in its box: the text of the label starts where
    // the field's text starts, as in a form, without leaving the box.
    for (const char* label : {"Node", "Node Node Node Node Node Node Node Node"}) {
        SCOPED_TRACE(label);
        auto control = BuildAs<CFdtTextControl>(
            QStringLiteral("<FdtTextControl tag='t' label='%1'/>").arg(label));
        ASSERT_NE(control, nullptr);
        Apply(*control, QStringLiteral("<ControlData tag='t' value='Node'/>"));
        QWidget* window = m_view.GetWindow();
        // Showing the window lays out its children, so the geometries read below are final.
        window->show();
        // The object names follow from the tag: the edit is named like the tag "t", the label
        // "t.label".
        auto* labelWindow = window->findChild<QLabel*>(QStringLiteral("t.label"));
        auto* field = window->findChild<QLineEdit*>(QStringLiteral("t"));
        ASSERT_TRUE(labelWindow && field);
        const QImage image = window->grab().toImage();
        // Inside the field's frame, left of where a long text would reach.
        const QRect fieldText = field->geometry().adjusted(4, 3, -field->width() / 2, -3);
        // Both texts begin with the same "Node", so their first dark rows can be compared
        // directly.
        const int fieldInk = FirstInkRow(image, fieldText);
        const int labelInk = FirstInkRow(image, labelWindow->geometry());
        // Both must be found before they are compared. Two misses would give -1 and -1, a
        // difference of 0, and pass.
        ASSERT_GE(fieldInk, 0);
        ASSERT_GE(labelInk, 0);
        // One pixel of difference is allowed for how the two widgets place their text.
        EXPECT_LE(std::abs(labelInk - fieldInk), 1) << "label " << labelInk << ", field " << fieldInk;
        EXPECT_EQ(labelWindow->geometry().top(), field->geometry().top());
    }
}

}  // namespace
}  // namespace tavrik
