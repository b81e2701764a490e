// The choice controls (combo box, option, bit-enumerated): what control data select and
// show, the events a user's choice raises, the indicator and enabled rules and the layout of
// their windows.
#include "tavrik/controls/bit_enumerated_control.h"
#include "tavrik/controls/combo_box_control.h"
#include "tavrik/controls/option_control.h"
#include "tavrik/model/bit_enum_set_event.h"
#include "tavrik/model/combo_box_set_event.h"
#include "tavrik/model/indicator_state.h"
#include "tavrik/model/option_set_event.h"
#include "tests/controls/controls_fixture.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QFrame>
#include <QSignalSpy>

#include <algorithm>
#include <stdexcept>

namespace tavrik {
namespace {

using testing::ControlsTest;

// What a choice event carried; index and value only where the kind has them.
struct SentChoice {
    // The event's own kind number, recorded also for an event that none of the casts recognises.
    int kind = 0;
    int viewId = 0;
    int controlId = 0;
    QString tag;
    CChoice entry;
    // Stays 0 for option and bit events, so only a combo box test may read a meaning into it.
    int index = 0;
    quint32 value = 0;
    // Filled from bit-enumerated events only; for the other kinds it stays false and says nothing
    // about the choice.
    bool valid = false;
};

// Fixture that builds the three choice controls from short descriptions and records every event
// they send to the controller. Each control gets its own view id and control id, so that a test
// can see where an event came from.
class ChoiceControlsTest : public ControlsTest {
protected:
    // Where a window is in the view, whichever window holds it.
    QRect InView(const QWidget* window) {
        // Maps through all parents up to the view. The buttons and check boxes sit in a column
        // window of their own, so their geometry() alone would be relative to that column.
        return QRect(window->mapTo(m_view.GetWindow(), QPoint(0, 0)), window->size());
    }

    // Installs the controller's default answer: copy what the event carries, record it, refuse it
    // if the test has set a failure, and report it as handled.
    ChoiceControlsTest() {
        ON_CALL(m_controller, FireEvent(::testing::_))
            .WillByDefault(::testing::Invoke([this](CUIEventBase& event) {
                SentChoice sent;
                sent.kind = event.GetKind();
                if (auto* combo = dynamic_cast<CComboBoxSetEvent*>(&event)) {
                    // Fills the struct in the order of its members; value and valid are not given
                    // and fall back to 0 and false. Reordering the members of SentChoice would
                    // break this and the option case.
                    sent = {sent.kind,       combo->GetViewId(),        combo->GetControlId(),
                            combo->GetTag(), combo->GetSelectedEntry(), combo->GetSelectedIndex()};
                } else if (auto* option = dynamic_cast<COptionSetEvent*>(&event)) {
                    sent = {sent.kind, option->GetViewId(), option->GetControlId(),
                            option->GetTag(), option->GetSelectedEntry()};
                } else if (auto* bits = dynamic_cast<CBitEnumSetEvent*>(&event)) {
                    // Set member by member, because entry and index stand between the tag and the
                    // value and have no meaning for bits.
                    sent.viewId = bits->GetViewId();
                    sent.controlId = bits->GetControlId();
                    sent.tag = bits->GetTag();
                    sent.value = bits->GetValue();
                    sent.valid = bits->IsValid();
                }
                // Recorded before the event is refused, so refused choices count in the list as
                // well.
                m_choiceEvents.push_back(sent);
                // Only a null m_failure accepts the event. A text that is empty but not null
                // refuses it too, just without words.
                if (!m_failure.isNull()) event.SetFailed(m_failure);
                return true;
            }));
    }

    // The two choices stand at different depths, one directly in the control and one inside a
    // Choices element. The extra text goes in among the control's attributes.
    std::unique_ptr<CFdtComboBoxControl> Combo(const char* extra = "") {
        auto control = BuildAs<CFdtComboBoxControl>(
            QStringLiteral("<FdtComboBoxControl controlId='11' tag='mode' %1>"
                           "<Choice caption='Auto' tag='A'/><Choices><Choice caption='Manual' "
                           "tag='B'/></Choices></FdtComboBoxControl>")
                .arg(QString::fromUtf8(extra)));
        // The view id does not come from the description, so it is set here; the guard lets a
        // failed build reach the test as a null pointer.
        if (control) control->SetViewId(4);
        return control;
    }

    // Three choices unless the test passes others; an empty text builds a control without buttons.
    std::unique_ptr<CFdtOptionControl> Option(const char* extra = "",
                                              const char* choices = kThreeChoices) {
        auto control = BuildAs<CFdtOptionControl>(
            QStringLiteral("<FdtOptionControl controlId='12' tag='baud' %1>%2</FdtOptionControl>")
                .arg(QString::fromUtf8(extra), QString::fromUtf8(choices)));
        if (control) control->SetViewId(5);
        return control;
    }

    // Three bits with the masks 1, 2 and 4, so check box i stands for bit i. The validator is
    // placed inside the control's element, after the enumerators.
    std::unique_ptr<CFdtBitEnumeratedControl> Bits(const char* extra = "",
                                                   const char* validator = "") {
        auto control = BuildAs<CFdtBitEnumeratedControl>(
            QStringLiteral("<FdtBitEnumeratedControl controlId='13' tag='flags' %1>"
                           "<BitEnumerator value='1' label='Run' tooltip='Motor runs'/>"
                           "<BitEnumerator value='2' label='Fault'/>"
                           "<BitEnumerator value='4' label='Warning of overheating'/>%2"
                           "</FdtBitEnumeratedControl>")
                .arg(QString::fromUtf8(extra), QString::fromUtf8(validator)));
        if (control) control->SetViewId(6);
        return control;
    }

    // Reads the state from the buttons themselves and not from the control's selection, so that a
    // test can compare the two.
    static std::vector<bool> Checked(const CFdtOptionControl& control) {
        std::vector<bool> checked;
        for (int i = 0; i < control.ButtonCount(); ++i)
            checked.push_back(control.Button(i)->isChecked());
        return checked;
    }

    // There is no count to ask for here: CheckBox returns null past the last box, and that ends
    // the loop.
    static std::vector<bool> Checked(const CFdtBitEnumeratedControl& control) {
        std::vector<bool> checked;
        for (int i = 0; control.CheckBox(i); ++i)
            checked.push_back(control.CheckBox(i)->isChecked());
        return checked;
    }

    static constexpr const char* kThreeChoices =
        "<Choice caption='9600' tag='b1'/><Choice caption='19200' tag='b2'/>"
        "<Choice caption='38400' tag='b3'/>";

    // Events in the order they were sent. Tests that run several rounds clear it or compare the
    // running count.
    std::vector<SentChoice> m_choiceEvents;
};

// ---- combo box ----------------------------------------------------------------------------

TEST_F(ChoiceControlsTest, ComboBoxWindowsNamesAndChoicesFromTheDescription) {
    const auto control = Combo("label='Mode' unit='-'");
    QComboBox* combo = control->ComboWindow();
    EXPECT_EQ(control->GetTypeName(), QStringLiteral("FdtComboBoxControl"));
    // The windows stand side by side: the label takes 0 to 160, the indicator 16 more, and after a
    // gap of 10 the list starts at 186. Its 150 and another gap of 10 put the unit at 346, which
    // with its 50 makes the total width of 396; the height of 32 is the label's.
    EXPECT_EQ(control->LabelWindow()->geometry(), QRect(0, 0, 160, 32));
    EXPECT_EQ(control->IndicatorWindow()->geometry(), QRect(160, 0, 16, 16));
    EXPECT_EQ(combo->geometry(), QRect(186, 0, 150, 24));
    EXPECT_EQ(control->UnitWindow()->geometry(), QRect(346, 0, 50, 24));
    EXPECT_EQ(control->GetSize(), QSize(396, 32));
    EXPECT_EQ(combo->objectName(), QStringLiteral("mode"));
    EXPECT_EQ(control->LabelWindow()->objectName(), QStringLiteral("mode.label"));
    EXPECT_EQ(control->IndicatorWindow()->objectName(), QStringLiteral("mode.indicator"));
    EXPECT_EQ(control->UnitWindow()->objectName(), QStringLiteral("mode.unit"));
    EXPECT_EQ(control->IndicatorWindow()->property("tavrikIcon").toInt(), 34);
    EXPECT_EQ(control->LabelWindow()->text(), QStringLiteral("Mode"));
    EXPECT_EQ(control->UnitWindow()->text(), QStringLiteral("-"));
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->maxVisibleItems(), 7);
    // Choices at any depth, in document order; none selected.
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Auto"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Manual"));
    EXPECT_EQ(combo->currentIndex(), -1);
    // Filling the list must not look like a pick of the user.
    EXPECT_TRUE(m_choiceEvents.empty());
}

// The list shows the default GUI font and makes its popup list only when first opened, in
// that font too.
TEST_F(ChoiceControlsTest, ComboBoxListIsMadeWhenFirstOpenedInTheBoxsFont) {
    const QFont general = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // The view gets a font 3 points larger than the general one, so a box that simply inherited
    // its parent's font would be found out. pointSize is -1 for a font set in pixels, hence the
    // lower bound of 1.
    QFont viewFont = general;
    viewFont.setPointSize(std::max(1, general.pointSize()) + 3);
    m_view.GetWindow()->setFont(viewFont);
    const auto control = Combo();
    QComboBox* combo = control->ComboWindow();
    // Without this difference the next comparison would hold for an inherited font as well.
    ASSERT_NE(combo->parentWidget()->font(), general);  // the box is given a font of its own
    EXPECT_EQ(combo->font(), general);
    // Qt keeps the popup list in a QFrame below the combo box, so having no such child shows that
    // the list has not been made. This must come before any call of view(), which would make it.
    EXPECT_TRUE(combo->findChildren<QFrame*>().isEmpty());
    m_view.GetWindow()->show();
    combo->showPopup();
    EXPECT_EQ(combo->view()->font(), general);
    combo->hidePopup();
    QFont larger = combo->font();
    larger.setPointSize(larger.pointSize() + 4);
    combo->setFont(larger);  // a later font reaches the list made
    EXPECT_EQ(combo->view()->font(), larger);
}

TEST_F(ChoiceControlsTest, ComboBoxWidthOnlyFromAPositiveOverride) {
    struct Case {
        const char* width;
        int expected;
    };
    // Zero and negative widths fall back to the default of 150; only 220 is taken over.
    for (const Case& c : {Case{"0", 150}, Case{"-3", 150}, Case{"220", 220}}) {
        SCOPED_TRACE(c.width);
        const auto control = BuildAs<CFdtComboBoxControl>(
            QStringLiteral("<FdtComboBoxControl><OverwriteSize controlWidth='%1'/>"
                           "</FdtComboBoxControl>")
                .arg(QString::fromUtf8(c.width)));
        EXPECT_EQ(control->ComboWindow()->width(), c.expected);
    }
}

// The list on the screen and the control's own selection are two things, and this test follows
// both: an update can clear the first and leave the second.
TEST_F(ChoiceControlsTest, ComboBoxValueSelectsByTag) {
    struct Case {
        const char* data;
        // Index the list shows, -1 for none.
        int shown;
        int selected;  // the control's own selection afterwards
        int state;
    };
    const Case cases[] = {
        {"<ControlData value='B'/>", 1, 1, Normal},
        {"<ControlData value='A' modified='1'/>", 0, 0, Modified},
        {"<ControlData value='X'/>", -1, -1, Normal},
        {"<ControlData value=''/>", -1, -1, Normal},
        // Without a value the list shows nothing, but the selection stays.
        {"<ControlData/>", -1, 1, Normal},
        // Not available clears the list, a value selects again.
        {"<ControlData available='0' value='B'/>", 1, 1, NotAvailable},
        {"<ControlData available='0'/>", -1, 1, NotAvailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const auto control = Combo();
        // Every case starts from 'B', index 1, so a selection that stays can be told from one that
        // was never made. With data that has no value, the list goes to -1 while the selection
        // remains 1.
        Apply(*control, "<ControlData value='B'/>");
        Apply(*control, QString::fromUtf8(c.data));
        EXPECT_EQ(control->ComboWindow()->currentIndex(), c.shown);
        EXPECT_EQ(control->GetChoices().GetSelectedIndex(), c.selected);
        EXPECT_EQ(control->GetIndicatorState(), c.state);
        // Control data move the list from code, and that must never be reported as a choice of the
        // user.
        EXPECT_TRUE(m_choiceEvents.empty());
    }
}

TEST_F(ChoiceControlsTest, ComboBoxChoiceCollectionReplacesOnlyWhatDiffers) {
    const auto control = Combo();
    QComboBox* combo = control->ComboWindow();
    // Counts insertions into the list's model, which shows whether the list was filled again even
    // when its contents end up the same.
    QSignalSpy inserted(combo->model(), &QAbstractItemModel::rowsInserted);
    // Same tags and captions: the list stays as it was.
    Apply(*control,
          "<ControlData value='B'><ChoiceCollection><Choice caption='Auto' tag='A'/>"
          "<Choice caption='Manual' tag='B'/></ChoiceCollection></ControlData>");
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(combo->currentIndex(), 1);
    // A changed caption refills it; choices outside the first collection do not count.
    Apply(*control,
          "<ControlData value='C'><x><ChoiceCollection><Choice caption='Auto' tag='A'/>"
          "<Choice caption='Hand' tag='B'/><Choice caption='Off' tag='C'/></ChoiceCollection>"
          "</x><ChoiceCollection><Choice caption='Other' tag='Z'/></ChoiceCollection>"
          "</ControlData>");
    // The nested collection comes first in the document and wins: the list has its three entries,
    // and the 'Z' of the second collection is not among them.
    EXPECT_GT(inserted.count(), 0);
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Hand"));
    // The value is looked up in the new list: 'C' exists only there, at index 2.
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(control->GetChoices().GetSelected().GetTag(), QStringLiteral("C"));
    // An empty collection empties the list.
    Apply(*control, "<ControlData value='A'><ChoiceCollection/></ControlData>");
    // The value 'A' finds no entry in the emptied list, so nothing is shown and no error is
    // raised.
    EXPECT_EQ(combo->count(), 0);
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_TRUE(m_choiceEvents.empty());
}

// A change of the index outside an update counts as the user's pick and raises the event, which is
// why setCurrentIndex is enough to make one here.
TEST_F(ChoiceControlsTest, ComboBoxPickRaisesTheEventWithBothIds) {
    const auto control = Combo();
    // Puts the list on index 0 without an event, so the pick of index 1 below is a change and the
    // first event recorded.
    Apply(*control, "<ControlData value='A'/>");
    control->ComboWindow()->setCurrentIndex(1);
    ASSERT_EQ(m_choiceEvents.size(), 1u);
    const SentChoice& sent = m_choiceEvents[0];
    EXPECT_EQ(sent.kind, CComboBoxSetEvent::kKind);
    EXPECT_EQ(sent.viewId, 4);
    EXPECT_EQ(sent.controlId, 11);
    EXPECT_EQ(sent.tag, QStringLiteral("mode"));
    EXPECT_EQ(sent.entry, CChoice(QStringLiteral("Manual"), QStringLiteral("B")));
    EXPECT_EQ(sent.index, 1);
    // The pick is the edit model's to take: the control's selection stays.
    EXPECT_EQ(control->GetChoices().GetSelectedIndex(), 0);

    // No selection: index -1 and the list's empty entry.
    control->ComboWindow()->setCurrentIndex(-1);
    // Clearing the list by hand is reported as well, as a second event.
    ASSERT_EQ(m_choiceEvents.size(), 2u);
    EXPECT_EQ(m_choiceEvents[1].index, -1);
    EXPECT_TRUE(m_choiceEvents[1].entry.IsEmpty());
}

TEST_F(ChoiceControlsTest, ComboBoxRefusedPickBecomesTheSemanticError) {
    const auto control = Combo();
    m_failure = QString(QLatin1String(""));
    // The list starts at -1, so going to 0 is a change and raises the event. Each later pick in
    // this test also moves to another index, as Qt signals nothing when the index stays the same.
    control->ComboWindow()->setCurrentIndex(0);
    EXPECT_EQ(control->GetIndicatorState(), Invalid);
    EXPECT_FALSE(m_view.HasToolTip(control->IndicatorWindow()));
    m_failure = QStringLiteral("Not in this mode");
    // The words of the refusal become the indicator's tooltip.
    control->ComboWindow()->setCurrentIndex(1);
    EXPECT_EQ(m_view.ToolTip(control->IndicatorWindow()), QStringLiteral("Not in this mode"));
    EXPECT_EQ(control->IndicatorWindow()->property("tavrikIcon").toInt(), 30);
    // An accepted pick keeps the error until control data say otherwise.
    m_failure = QString();
    control->ComboWindow()->setCurrentIndex(0);
    EXPECT_EQ(control->GetIndicatorState(), Invalid);
    Apply(*control, "<ControlData value='A'/>");
    EXPECT_EQ(control->GetIndicatorState(), Normal);
}

// An update keeps the list from raising events while it runs. When bad data ends the update with
// an exception, that block has to be lifted all the same, or the control would stay silent from
// then on.
TEST_F(ChoiceControlsTest, ComboBoxUpdateErrorsKeepTheStepsDoneAndEndTheBlock) {
    for (const char* data : {"<ControlData value='B' label='L' enabled='yes'/>",
                             "<ControlData value='B' label='L' visible='TRUE'/>"}) {
        SCOPED_TRACE(data);
        const auto control = Combo();
        try {
            Apply(*control, QString::fromUtf8(data));
            // Reached only if Apply did not throw; neither 'yes' nor 'TRUE' is accepted as a truth
            // value.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Input format is not valid");
        }
        // Value and label were applied before the bad attribute was read, and they are not rolled
        // back.
        EXPECT_EQ(control->ComboWindow()->currentIndex(), 1);
        EXPECT_EQ(control->LabelWindow()->text(), QStringLiteral("L"));
        // Both rounds share the list of events, so it is emptied before the count of 1 is checked.
        m_choiceEvents.clear();
        // The list stands on index 1 from the data, so this is a change; an event here proves that
        // the block has ended.
        control->ComboWindow()->setCurrentIndex(0);
        EXPECT_EQ(m_choiceEvents.size(), 1u);
    }
    const auto control = Combo();
    Apply(*control, "<ControlData visible='0'/>");
    // isHidden and not isVisible, because the view itself is never shown in this test and no child
    // would be visible in it.
    for (QWidget* window : {static_cast<QWidget*>(control->LabelWindow()),
                            static_cast<QWidget*>(control->IndicatorWindow()),
                            static_cast<QWidget*>(control->ComboWindow()),
                            static_cast<QWidget*>(control->UnitWindow())})
        EXPECT_TRUE(window->isHidden()) << window->objectName().toStdString();
    // Without the attribute the control is visible again; the hidden state does not carry over
    // from the update before.
    Apply(*control, "<ControlData/>");
    EXPECT_FALSE(control->ComboWindow()->isHidden());
}

// The controller may delete the control while the control is still waiting for the event to
// return. After that call the control must not touch its own members, not even to show the
// failure.
TEST_F(ChoiceControlsTest, ComboBoxDeletedByTheEditModelDuringThePick) {
    auto control = Combo();
    // Replaces the fixture's answer. It marks the event as failed first, so the control returns to
    // an error to show at the very moment it no longer exists.
    ON_CALL(m_controller, FireEvent(::testing::_)).WillByDefault([&control](CUIEventBase& event) {
        event.SetFailed(QStringLiteral("gone"));
        control.reset();
        return true;
    });
    // A QPointer turns null by itself when the widget is deleted, so it can be checked safely
    // afterwards.
    QPointer<QComboBox> combo = control->ComboWindow();
    combo->setCurrentIndex(1);
    EXPECT_EQ(control, nullptr);
    // The test has no running event loop, so a window left to deleteLater during its own signal
    // goes only when these events are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(combo.isNull());
}

// ---- option -------------------------------------------------------------------------------

TEST_F(ChoiceControlsTest, OptionButtonsOnePerChoiceInAColumn) {
    const auto control = Option("label='Baud rate'");
    EXPECT_EQ(control->GetTypeName(), QStringLiteral("FdtOptionControl"));
    ASSERT_EQ(control->ButtonCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        COptionButton* button = control->Button(i);
        // The column starts at 186, after the label (160), the indicator (16) and a gap of 10. A
        // button is 16 high with 10 below it, which puts button 2 at 52.
        EXPECT_EQ(InView(button), QRect(186, i * 26, 160, 16));
        EXPECT_EQ(button->objectName(), QStringLiteral("baud.%1").arg(i));
        // A child is never visible in a view that is not shown, so visibility is demanded only
        // when the view is.
        EXPECT_TRUE(button->isVisible() || !m_view.GetWindow()->isVisible());
        // Only the first is a tab stop.
        EXPECT_EQ(bool(button->focusPolicy() & Qt::TabFocus), i == 0);
    }
    EXPECT_EQ(control->Button(1)->text(), QStringLiteral("19200"));
    EXPECT_EQ(control->Button(2)->GetTag(), QStringLiteral("b3"));
    EXPECT_EQ(control->LabelWindow()->objectName(), QStringLiteral("baud.label"));
    EXPECT_EQ(control->IndicatorWindow()->objectName(), QStringLiteral("baud.indicator"));
    EXPECT_EQ(control->LabelWindow()->text(), QStringLiteral("Baud rate"));
    // The width is 186 + 160 = 346, the height 2 * 26 + 16 = 68: there is no gap after the last
    // button.
    EXPECT_EQ(control->GetSize(), QSize(346, 68));
    // Without a selection among the choices the first one is selected.
    EXPECT_EQ(Checked(*control), (std::vector<bool>{true, false, false}));
    // The layout moves every button with the label.
    control->SetPosition(10, 20);
    // Moved by (10, 20), button 2 goes from (186, 52) to (196, 72).
    EXPECT_EQ(InView(control->Button(2)).topLeft(), QPoint(196, 72));
}

TEST_F(ChoiceControlsTest, OptionCaptionWiderThanItsButtonEndsWithAnEllipsis) {
    const QString caption = QStringLiteral("Synchronous, every SYNC, with a long explanation");
    const auto control =
        Option("",
               "<Choice caption='Synchronous, every SYNC, with a long explanation' tag='s'/>"
               "<Choice caption='Off' tag='o'/>");
    ASSERT_EQ(control->ButtonCount(), 2);
    m_view.GetWindow()->show();
    COptionButton* cut = control->Button(0);
    COptionButton* fits = control->Button(1);
    // The whole caption stays the button's text, name and, while it is cut, tooltip.
    EXPECT_TRUE(cut->IsCaptionCut());
    EXPECT_TRUE(cut->ShownText().endsWith(QChar(0x2026))) << cut->ShownText().toStdString();
    // The shown text has to be narrower than the button itself, as the round mark takes part of
    // the width.
    EXPECT_LT(cut->fontMetrics().horizontalAdvance(cut->ShownText()), cut->width());
    EXPECT_EQ(cut->text(), caption);
    EXPECT_EQ(cut->accessibleName(), caption);
    EXPECT_EQ(cut->toolTip(), caption);
    // The short caption is the counterpart: no ellipsis and no tooltip that would only repeat it.
    EXPECT_FALSE(fits->IsCaptionCut());
    EXPECT_EQ(fits->ShownText(), QStringLiteral("Off"));
    EXPECT_EQ(fits->toolTip(), QString());
    EXPECT_EQ(fits->accessibleName(), QStringLiteral("Off"));

    // Wide enough, the caption is drawn whole and needs no tooltip; narrower or in a larger
    // font, it is cut again.
    cut->resize(cut->fontMetrics().horizontalAdvance(caption) + 200, cut->height());
    EXPECT_FALSE(cut->IsCaptionCut());
    EXPECT_EQ(cut->ShownText(), caption);
    EXPECT_EQ(cut->toolTip(), QString());
    QFont larger = cut->font();
    // The button keeps the width it has now, so the font is made four times as large to be sure
    // that the caption no longer fits; the cut must be worked out again on a change of font, not
    // only of size.
    larger.setPointSizeF(larger.pointSizeF() * 4);
    cut->setFont(larger);
    EXPECT_TRUE(cut->IsCaptionCut());
    EXPECT_EQ(cut->toolTip(), caption);
    EXPECT_EQ(cut->accessibleName(), caption);
}

// A missing value and a value that matches no tag differ: the first selects the first button, the
// second leaves all of them unchecked.
TEST_F(ChoiceControlsTest, OptionValueChecksTheButtonOfItsTag) {
    struct Case {
        const char* data;
        std::vector<bool> checked;
    };
    const Case cases[] = {
        {"<ControlData value='b2'/>", {false, true, false}},
        {"<ControlData value='b3'/>", {false, false, true}},
        {"<ControlData value='X'/>", {false, false, false}},
        {"<ControlData value=''/>", {false, false, false}},
        {"<ControlData/>", {true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const auto control = Option();
        // Starts every case from the second button, so that keeping the old selection and falling
        // back to the first one give different results.
        Apply(*control, "<ControlData value='b2'/>");
        Apply(*control, QString::fromUtf8(c.data));
        EXPECT_EQ(Checked(*control), c.checked);
    }
    EXPECT_TRUE(m_choiceEvents.empty());

    // No choices: no buttons, nothing selected, nothing breaks.
    const auto empty = Option("", "");
    EXPECT_EQ(empty->ButtonCount(), 0);
    Apply(*empty, "<ControlData value='b1'/>");
    Apply(*empty, "<ControlData/>");
    EXPECT_EQ(empty->GetChoices().GetSelectedIndex(), -1);
    // Only the label and the indicator are left: 160 + 16 wide and as high as the label.
    EXPECT_EQ(empty->GetSize(), QSize(176, 32));
}

// Unlike the combo box, this control takes the user's choice into its own selection at once,
// before any control data confirm it.
TEST_F(ChoiceControlsTest, OptionClickOnAnotherButtonSelectsAndRaisesTheEvent) {
    const auto control = Option();
    Apply(*control, "<ControlData value='b1'/>");
    control->Button(2)->click();
    ASSERT_EQ(m_choiceEvents.size(), 1u);
    const SentChoice& sent = m_choiceEvents[0];
    EXPECT_EQ(sent.kind, COptionSetEvent::kKind);
    EXPECT_EQ(sent.viewId, 5);
    EXPECT_EQ(sent.controlId, 12);
    EXPECT_EQ(sent.tag, QStringLiteral("baud"));
    EXPECT_EQ(sent.entry, CChoice(QStringLiteral("38400"), QStringLiteral("b3")));
    // The index follows the button's place in the column.
    EXPECT_EQ(control->GetChoices().GetSelectedIndex(), 2);
    EXPECT_EQ(Checked(*control), (std::vector<bool>{false, false, true}));

    // The checked button again: nothing.
    control->Button(2)->click();
    EXPECT_EQ(m_choiceEvents.size(), 1u);
    EXPECT_EQ(Checked(*control), (std::vector<bool>{false, false, true}));

    // A refused choice shows the error and stays selected.
    m_failure = QStringLiteral("Not supported");
    // The refusal reaches the indicator but does not undo the click: the selection is now 'b1'
    // while the error is shown.
    control->Button(0)->click();
    EXPECT_EQ(m_choiceEvents.size(), 2u);
    EXPECT_EQ(control->GetIndicatorState(), Invalid);
    EXPECT_EQ(m_view.ToolTip(control->IndicatorWindow()), QStringLiteral("Not supported"));
    EXPECT_EQ(control->GetChoices().GetSelected().GetTag(), QStringLiteral("b1"));
}

// Qt's radio buttons exclude each other among the children of one parent. Two controls on one view
// must each keep to their own buttons.
TEST_F(ChoiceControlsTest, OptionControlsOnOneViewDoNotExcludeEachOther) {
    const auto first = Option();
    const auto second = BuildAs<CFdtOptionControl>(
        QStringLiteral("<FdtOptionControl tag='parity'>%1</FdtOptionControl>").arg(kThreeChoices));
    Apply(*first, "<ControlData value='b2'/>");
    Apply(*second, "<ControlData value='b3'/>");
    // A click in the first control; the second has to keep the third button checked.
    first->Button(0)->click();
    EXPECT_EQ(Checked(*first), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Checked(*second), (std::vector<bool>{false, false, true}));
}

// ---- bit-enumerated -----------------------------------------------------------------------

TEST_F(ChoiceControlsTest, BitEnumeratedCheckBoxPerBitSizedToTheWidestLabel) {
    const auto control = Bits("label='Status'");
    EXPECT_EQ(control->GetTypeName(), QStringLiteral("FdtBitEnumeratedControl"));
    // Measured in the check box's own font, as the width depends on it; the third label is the
    // longest of the three.
    const int widest =
        QFontMetrics(control->CheckBox(2)->font()).horizontalAdvance("Warning of overheating");
    EXPECT_EQ(control->GetWidestLabel(), widest);
    const char* names[] = {"flags.bit0", "flags.bit1", "flags.bit2"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        CBitEnumeratedCheckBox* box = control->CheckBox(i);
        ASSERT_NE(box, nullptr);
        // All boxes get the width of the widest label plus 30, whatever their own label needs, and
        // stand 26 apart.
        EXPECT_EQ(InView(box), QRect(186, i * 26, widest + 30, 16));
        EXPECT_EQ(box->objectName(), QString::fromUtf8(names[i]));
        EXPECT_TRUE(bool(box->focusPolicy() & Qt::TabFocus));
        EXPECT_FALSE(box->isChecked());
    }
    // The first index past the end gives null, which the helper Checked relies on to stop.
    EXPECT_EQ(control->CheckBox(3), nullptr);
    EXPECT_EQ(control->CheckBox(1)->text(), QStringLiteral("Fault"));
    // Only a non-empty tooltip goes to the view.
    EXPECT_EQ(m_view.ToolTip(control->CheckBox(0)), QStringLiteral("Motor runs"));
    EXPECT_FALSE(m_view.HasToolTip(control->CheckBox(1)));
    EXPECT_EQ(control->LabelWindow()->objectName(), QStringLiteral("flags.label"));
    EXPECT_EQ(control->IndicatorWindow()->property("tavrikIcon").toInt(), 34);
}

TEST_F(ChoiceControlsTest, BitEnumeratedOddMasksNeverBreakTheControl) {
    const auto control = BuildAs<CFdtBitEnumeratedControl>(
        "<FdtBitEnumeratedControl tag='odd'><BitEnumerator value='99999999999'/>"
        "<BitEnumerator value='-1'/><BitEnumerator value='x'/><BitEnumerator/>"
        "<BitEnumerator value='2147483648'/></FdtBitEnumeratedControl>");
    // Too large a number and a negative one both become the full mask of 32 bits, while text that
    // is no number and a missing value become 0. 2147483648 is 2 to the power of 31, the highest
    // bit, and is kept.
    const std::vector<quint32> masks = {4294967295u, 4294967295u, 0, 0, 2147483648u};
    ASSERT_EQ(control->GetEnumerators().size(), masks.size());
    for (size_t i = 0; i < masks.size(); ++i)
        EXPECT_EQ(control->GetEnumerators()[i].GetMask(), masks[i]) << i;
    // A single bit gives its number to the name; a mask of 0 has no bit to be named after and gets
    // "bitnone".
    EXPECT_EQ(control->CheckBox(4)->objectName(), QStringLiteral("odd.bit31"));
    EXPECT_EQ(control->CheckBox(2)->objectName(), QStringLiteral("odd.bitnone"));
    // A mask without bits is always checked; clicking it changes nothing and sends nothing.
    EXPECT_EQ(Checked(*control), (std::vector<bool>{false, false, true, true, false}));
    control->CheckBox(2)->click();
    EXPECT_TRUE(control->CheckBox(2)->isChecked());
    EXPECT_TRUE(m_choiceEvents.empty());
    // With all 32 bits set, every mask is contained in the value, so all five boxes are checked.
    Apply(*control, "<ControlData value='4294967295'/>");
    EXPECT_EQ(Checked(*control), (std::vector<bool>(5, true)));
}

TEST_F(ChoiceControlsTest, BitEnumeratedValueIsAStrictUnsignedNumber) {
    struct Case {
        const char* data;
        // The whole value the control holds, which may have bits that no check box stands for, as
        // with 4294967295.
        quint32 value;
        // Expected boxes for the masks 1, 2 and 4: the value 6 is 2 + 4 and checks the last two.
        std::vector<bool> checked;
    };
    const Case cases[] = {
        {"<ControlData value='6'/>", 6, {false, true, true}},
        {"<ControlData value='7'/>", 7, {true, true, true}},
        {"<ControlData value='4294967295'/>", 4294967295u, {true, true, true}},
        // Anything else keeps the value of before (5).
        {"<ControlData value='-1'/>", 5, {true, false, true}},
        {"<ControlData value='abc'/>", 5, {true, false, true}},
        {"<ControlData value=''/>", 5, {true, false, true}},
        {"<ControlData value='4294967296'/>", 5, {true, false, true}},
        {"<ControlData value='0x3'/>", 5, {true, false, true}},
        {"<ControlData/>", 5, {true, false, true}},
        // Not available: 0, whatever the value says.
        {"<ControlData available='0' value='7'/>", 0, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const auto control = Bits();
        // 5 is 1 + 4, so the outer boxes are checked. Starting from a value other than 0 tells
        // input that is ignored from input that is read as 0.
        Apply(*control, "<ControlData value='5'/>");
        EXPECT_EQ(Checked(*control), (std::vector<bool>{true, false, true}));
        Apply(*control, QString::fromUtf8(c.data));
        EXPECT_EQ(control->GetValue(), c.value);
        EXPECT_EQ(Checked(*control), c.checked);
    }
    EXPECT_TRUE(m_choiceEvents.empty());
}

// Follows the value through a series of clicks: each click switches one bit, the validator judges
// the result, and the event goes out whether or not the value is valid.
TEST_F(ChoiceControlsTest, BitEnumeratedClickSendsTheNewMaskAndItsValidity) {
    const auto control = Bits("", "<Validator type='numericRange' min='0' max='5'/>");
    // This update has no Validator element and so removes the one from the description, whose
    // upper limit of 5 would otherwise reject the click below.
    Apply(*control, "<ControlData value='5'/>");
    control->CheckBox(1)->click();
    ASSERT_EQ(m_choiceEvents.size(), 1u);
    EXPECT_EQ(m_choiceEvents[0].kind, CBitEnumSetEvent::kKind);
    EXPECT_EQ(m_choiceEvents[0].viewId, 6);
    EXPECT_EQ(m_choiceEvents[0].controlId, 13);
    EXPECT_EQ(m_choiceEvents[0].tag, QStringLiteral("flags"));
    // 5 with bit 1 added is 7.
    EXPECT_EQ(m_choiceEvents[0].value, 7u);
    // The validator came with the control data: control data without one drop it.
    EXPECT_TRUE(m_choiceEvents[0].valid);

    // Sets the value back to 5 and brings a validator that stays in force for the clicks that
    // follow.
    Apply(*control,
          "<ControlData value='5'><Validator type='numericRange' min='0' max='5'/></ControlData>");
    EXPECT_EQ(control->GetIndicatorState(), Normal);
    control->CheckBox(1)->click();
    ASSERT_EQ(m_choiceEvents.size(), 2u);
    // Again 5 + 2 = 7, now above the limit of 5: the event is still sent, but marked as not valid.
    EXPECT_EQ(m_choiceEvents[1].value, 7u);
    EXPECT_FALSE(m_choiceEvents[1].valid);
    EXPECT_EQ(control->GetIndicatorState(), Invalid);
    EXPECT_EQ(m_view.ToolTip(control->IndicatorWindow()),
              QStringLiteral("Numeric value must be within 0 and 5"));
    // Takes bit 0 away from 7, which leaves 6. That is still above 5, but the new value is kept
    // and sent nevertheless.
    control->CheckBox(0)->click();
    ASSERT_EQ(m_choiceEvents.size(), 3u);
    EXPECT_EQ(m_choiceEvents[2].value, 6u);
    EXPECT_EQ(Checked(*control), (std::vector<bool>{false, true, true}));

    // A refused mask stays and shows the error once the value passes the validator.
    m_failure = QStringLiteral("Bit locked");
    // 6 without bit 2 is 2, which lies within 0 and 5. With no message from the validator, the
    // refusal's own words can be seen.
    control->CheckBox(2)->click();
    EXPECT_EQ(control->GetValue(), 2u);
    EXPECT_EQ(m_view.ToolTip(control->IndicatorWindow()), QStringLiteral("Bit locked"));
}

TEST_F(ChoiceControlsTest, BitEnumeratedValidatorFromTheDescriptionAndUpdateErrors) {
    const auto control = Bits("", "<Validator type='numericRange' min='1' max='3'/>");
    ASSERT_NE(control->GetValidator(), nullptr);
    // A new control holds 0, which is below the minimum of 1, so it starts out invalid before
    // anyone has touched it.
    EXPECT_FALSE(control->IsInputValid());
    // Bit 0 makes the value 1, inside the range of 1 to 3. No control data have been applied yet,
    // so the validator of the description is still in force.
    control->CheckBox(0)->click();
    ASSERT_EQ(m_choiceEvents.size(), 1u);
    EXPECT_TRUE(m_choiceEvents[0].valid);

    try {
        Apply(*control, "<ControlData value='2' label='L' enabled='on'/>");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Input format is not valid");
    }
    // The value and the label come before the enabled attribute in the update and stay applied
    // although 'on' ends it with an error.
    EXPECT_EQ(control->GetValue(), 2u);
    EXPECT_EQ(control->LabelWindow()->text(), QStringLiteral("L"));
    // Shows that clicks raise events again after the failed update.
    control->CheckBox(0)->click();
    EXPECT_EQ(m_choiceEvents.size(), 2u);
}

// ---- what the three types share ------------------------------------------------------------

TEST_F(ChoiceControlsTest, IndicatorRulesOfEachType) {
    // The same control data with the state each type is expected to show, as the types do not read
    // the same attributes.
    struct Case {
        const char* data;
        int combo;
        int option;
        int bits;
        const char* tooltip;  // of the bit-enumerated control's indicator; null: none
    };
    // Where several attributes are set, not available goes before refreshing, refreshing before an
    // error, and an error before modified. The option control knows no refreshing, so it falls
    // through to the error or to normal. Only '1' switches modified and refreshing on; 'true' does
    // not.
    const Case cases[] = {
        {"<ControlData available='0' modified='1' semanticError='e'/>", NotAvailable, NotAvailable,
         NotAvailable, nullptr},
        {"<ControlData refreshing='1' semanticError='e'/>", Refreshing, Invalid, Refreshing,
         nullptr},
        {"<ControlData refreshing='1'/>", Refreshing, Normal, Refreshing, nullptr},
        // The bit-enumerated control takes its error from inconsistentFlag only.
        {"<ControlData semanticError='' modified='1'/>", Invalid, Invalid, Modified, nullptr},
        // An empty text is an error still, shown without tooltip.
        {"<ControlData inconsistentFlag=''/>", Normal, Normal, Invalid, nullptr},
        {"<ControlData inconsistentFlag='Bits clash' modified='1'/>", Modified, Modified, Invalid,
         "Bits clash"},
        {"<ControlData modified='1'/>", Modified, Modified, Modified, nullptr},
        {"<ControlData modified='true' refreshing='true'/>", Normal, Normal, Normal, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const auto combo = Combo();
        const auto option = Option();
        const auto bits = Bits();
        const QString data = QString::fromUtf8(c.data);
        // The casts give the list one common pointer type; without them its three different types
        // could not be deduced.
        for (IFdtControl* control :
             {static_cast<IFdtControl*>(combo.get()), static_cast<IFdtControl*>(option.get()),
              static_cast<IFdtControl*>(bits.get())})
            Apply(*control, data);
        EXPECT_EQ(combo->GetIndicatorState(), c.combo);
        EXPECT_EQ(option->GetIndicatorState(), c.option);
        EXPECT_EQ(bits->GetIndicatorState(), c.bits);
        // Indexed by the state's number, so the order here has to follow that of the indicator
        // states.
        const unsigned int icons[] = {34, 31, 16, 29, 30};
        EXPECT_EQ(bits->IndicatorWindow()->property("tavrikIcon").toUInt(), icons[c.bits]);
        // A null tooltip in the case means that none may be set, whatever the state.
        EXPECT_EQ(m_view.HasToolTip(bits->IndicatorWindow()), c.tooltip != nullptr);
        if (c.tooltip) {
            EXPECT_EQ(m_view.ToolTip(bits->IndicatorWindow()), QString::fromUtf8(c.tooltip));
        }
        // A later update without the attributes clears them.
        Apply(*bits, "<ControlData/>");
        EXPECT_EQ(bits->GetIndicatorState(), Normal);
    }
}

TEST_F(ChoiceControlsTest, EnabledRuleOfEachType) {
    struct Case {
        const char* description;  // the description's enabled attribute
        const char* data;         // the control data's
        bool editingAllowed;
        bool enabled;
        bool enabledWhenAllowed;  // after the permission came back
    };
    // The description and the control data read the attribute differently: 'true' enables in the
    // data but not in the description.
    const Case cases[] = {
        {"enabled='1'", "", true, true, true},
        {"enabled='1'", "enabled='0'", true, false, false},
        {"enabled='1'", "enabled='false'", true, false, false},
        {"enabled='1'", "enabled=''", true, false, false},
        {"enabled='1'", "enabled='true'", false, false, true},
        // Only "1" enables in a description, and such a control never comes back.
        {"enabled='0'", "enabled='1'", true, false, false},
        {"enabled='true'", "", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.description) + " " + c.data);
        // The controls are built while editing is allowed and the permission is changed only
        // afterwards, so that Apply has to pick it up.
        m_editingAllowed = true;
        const auto combo = Combo(c.description);
        const auto option = Option(c.description);
        const auto bits = Bits(c.description);
        m_editingAllowed = c.editingAllowed;
        const QString data = QStringLiteral("<ControlData %1/>").arg(QString::fromUtf8(c.data));
        for (IFdtControl* control :
             {static_cast<IFdtControl*>(combo.get()), static_cast<IFdtControl*>(option.get()),
              static_cast<IFdtControl*>(bits.get())})
            Apply(*control, data);
        // The combo box, every button and every check box must agree: a control is never enabled
        // in part.
        EXPECT_EQ(combo->ComboWindow()->isEnabled(), c.enabled);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(option->Button(i)->isEnabled(), c.enabled) << i;
            EXPECT_EQ(bits->CheckBox(i)->isEnabled(), c.enabled) << i;
        }
        // A permission that comes back reaches the controls through RefreshEnabledState.
        m_editingAllowed = true;
        // No new control data here: the controls must work out their state from what they remember
        // of the last update and from the permission as it is now.
        for (IFdtControl* control :
             {static_cast<IFdtControl*>(combo.get()), static_cast<IFdtControl*>(option.get()),
              static_cast<IFdtControl*>(bits.get())})
            control->RefreshEnabledState();
        // In the case without permission the controls come back, since only the permission was
        // missing; where the data or the description disabled them they stay disabled.
        EXPECT_EQ(combo->ComboWindow()->isEnabled(), c.enabledWhenAllowed);
        EXPECT_EQ(option->Button(2)->isEnabled(), c.enabledWhenAllowed);
        EXPECT_EQ(bits->CheckBox(2)->isEnabled(), c.enabledWhenAllowed);
    }
}

TEST_F(ChoiceControlsTest, NoControllerRaisesNothingAndDeletingTakesEveryWindow) {
    {
        // Built by hand and not from a description, because the controller is to be null. The
        // control still has to follow the click, it just has nobody to tell.
        CFdtOptionControl option(1, &m_view, nullptr, false);
        CChoiceCollection choices;
        choices.Add(CChoice(QStringLiteral("a"), QStringLiteral("a")));
        choices.Add(CChoice(QStringLiteral("b"), QStringLiteral("b")));
        // The choices are set before Create, which makes one button for each of them; the combo
        // box below gets them only after Create and fills its list then.
        option.SetChoices(choices);
        option.Create();
        option.Button(1)->click();
        EXPECT_EQ(option.GetChoices().GetSelectedIndex(), 1);

        CFdtBitEnumeratedControl bits(2, &m_view, nullptr, false);
        // One box with mask 8; the click below therefore takes the value from 0 to 8.
        bits.SetEnumerators({CBitEnumerator(QStringLiteral("x"), QString(), 8)});
        bits.Create();
        bits.CheckBox(0)->click();
        EXPECT_EQ(bits.GetValue(), 8u);

        CFdtComboBoxControl combo(3, &m_view, nullptr, false);
        combo.Create();
        combo.SetChoices(choices);
        combo.ComboWindow()->setCurrentIndex(0);
        // Destroy leaves the button columns to the deletion.
        option.Destroy();
        bits.Destroy();
        combo.Destroy();
        // The buttons can still be counted after Destroy, and go only when the control does at the
        // end of this block.
        EXPECT_EQ(option.ButtonCount(), 2);
    }
    // The controls took no controller, so the fixture's recorder must have seen nothing.
    EXPECT_TRUE(m_choiceEvents.empty());
    // Checked outside the block on purpose: the three controls are deleted by then, and none of
    // their windows may be left on the view.
    EXPECT_EQ(m_view.ChildWindowCount(), 0);
}

}  // namespace
}  // namespace tavrik
