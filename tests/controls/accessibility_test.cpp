// What a screen reader announces for the controls' windows, read through QAccessible as it
// reads them: the names of the fields (after their DTM labels, '&' kept as a character),
// their roles, and the descriptions of the indicators and tooltips.
#include "tavrik/controls/fdt_control_base.h"
#include "tests/controls/controls_fixture.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace tavrik {
namespace {

using testing::ControlsTest;

// A field the test looks for by its object name and what is said about it.
struct Announced {
    // Object name to look for. Controls name their windows after the tag, with a suffix for a
    // part: "ip.1", "option.0" or "bits.bit2".
    const char* window;
    // Expected name in UTF-8, compared character by character, so an '&' written here must be
    // heard as an '&'.
    const char* name;
    int role;  // -1: not looked at
};

// Fixture that builds controls from XML on the shared view and reads their windows back through
// Qt's accessibility interfaces. The tests reach the windows by object name only, never through
// the control classes.
class AccessibilityTest : public ControlsTest {
protected:
    // Gives every indicator text its own words before a control is built, so that a test can tell
    // from the text alone which state was announced.
    AccessibilityTest() {
        m_texts.SetUiText(kTextNotAvailable, QStringLiteral("Gone"));
        m_texts.SetUiText(kTextRefreshing, QStringLiteral("Read again and again"));
        m_texts.SetUiText(kTextModified, QStringLiteral("Changed here"));
        // This text is expected where a semantic error arrives without a message of its own.
        m_texts.SetUiText(19, QStringLiteral("Something is wrong"));
    }

    // Searches all descendants of the view and returns the first match, or null when no window has
    // the name. Tests that reuse the tag 'c' must therefore let one control go before they build
    // the next.
    QWidget* Window(const char* objectName) {
        return m_view.GetWindow()->findChild<QWidget*>(QString::fromLatin1(objectName));
    }

    // Passes a null widget through as a null interface, so callers can chain it with Window and
    // check once. Qt owns the interface returned; the tests must not delete it.
    static QAccessibleInterface* Interface(QWidget* widget) {
        return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    }

    // Answers with a marker text when there is no interface, so a missing window fails the
    // comparison even where an empty name is expected.
    static QString Name(QWidget* widget) {
        QAccessibleInterface* face = Interface(widget);
        return face ? face->text(QAccessible::Name) : QStringLiteral("<no interface>");
    }

    // Uses the same marker as Name: a window that does not exist must not pass for one with an
    // empty description.
    static QString Description(QWidget* widget) {
        QAccessibleInterface* face = Interface(widget);
        return face ? face->text(QAccessible::Description) : QStringLiteral("<no interface>");
    }

    // Checks each entry in turn. A failed ASSERT leaves only this helper, so the entries after a
    // missing window go unchecked while the calling test carries on.
    void ExpectAnnounced(const std::vector<Announced>& windows) {
        for (const Announced& expected : windows) {
            SCOPED_TRACE(expected.window);
            QWidget* widget = Window(expected.window);
            ASSERT_NE(widget, nullptr);
            QAccessibleInterface* face = Interface(widget);
            ASSERT_NE(face, nullptr);
            EXPECT_EQ(face->text(QAccessible::Name), QString::fromUtf8(expected.name));
            // A negative role skips the check, for entries where only the name matters.
            if (expected.role >= 0) {
                EXPECT_EQ(face->role(), expected.role);
            }
        }
    }

    // A picture file for the image control, which shows nothing without one.
    QString PicturePath() {
        const QString path = m_folder.filePath(QStringLiteral("logo.png"));
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::red);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return the path.
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // Holds the picture for the length of one test; the folder and its files are removed when the
    // fixture is destroyed.
    QTemporaryDir m_folder;
};

// Every kind of field, each labelled with an '&' that Qt would take for a mnemonic mark.
constexpr const char* kChoices =
    "<Choice caption='Slow' tag='s'/>"
    "<Choice caption='Fast &amp;safe' tag='f'/>";

TEST_F(AccessibilityTest, EveryFieldIsNamedAfterItsLabelWithTheAmpersandKept) {
    // The vector keeps all controls alive together until the end of the test, since deleting a
    // control takes its windows from the view.
    std::vector<std::unique_ptr<IFdtControl>> controls;
    controls.push_back(Build("<FdtTextControl tag='text' label='R&amp;D limit'/>"));
    controls.push_back(Build("<FdtPackedAsciiControl tag='packed' label='Tag &amp;name'/>"));
    controls.push_back(Build(QStringLiteral("<FdtComboBoxControl tag='combo' label='&amp;Mode'>"
                                            "%1</FdtComboBoxControl>")
                                 .arg(QLatin1String(kChoices))));
    controls.push_back(Build(QStringLiteral("<FdtOptionControl tag='option' label='Speed'>"
                                            "%1</FdtOptionControl>")
                                 .arg(QLatin1String(kChoices))));
    // The part names come from the bit and not from the position in the list: value 1 gives
    // "bits.bit0" and value 4 gives "bits.bit2", with no "bits.bit1" in between.
    controls.push_back(
        Build("<FdtBitEnumeratedControl tag='bits' label='Flags'>"
              "<BitEnumerator value='1' label='R&amp;D'/><BitEnumerator value='4' label='Fault'/>"
              "</FdtBitEnumeratedControl>"));
    controls.push_back(Build("<FdtIPAddressControl tag='ip' label='Gate&amp;way'/>"));
    controls.push_back(Build("<FdtButtonControl tag='button' label='Re&amp;set' actionId='3'/>"));
    // The picture path is put into the description as an attribute, so the file must have been
    // written before the control is built.
    controls.push_back(Build(
        QStringLiteral("<FdtImageControl tag='image' label='Maker &amp; logo' imagePath='%1'/>")
            .arg(PicturePath())));
    for (const auto& control : controls) ASSERT_NE(control, nullptr);

    // Option buttons are numbered from 0 and address parts from 1. The address control is looked
    // up both as a whole, under its bare label, and by its four parts, whose names add their place
    // to that label.
    ExpectAnnounced({
        {"text", "R&D limit", QAccessible::EditableText},
        {"packed", "Tag &name", QAccessible::EditableText},
        // Nothing chosen yet: on X11 Qt names a combo box after its current item.
        {"combo", "&Mode", QAccessible::ComboBox},
        {"option.0", "Slow", QAccessible::RadioButton},
        {"option.1", "Fast &safe", QAccessible::RadioButton},
        {"bits.bit0", "R&D", QAccessible::CheckBox},
        {"bits.bit2", "Fault", QAccessible::CheckBox},
        {"ip", "Gate&way", -1},
        {"ip.1", "Gate&way, part 1 of 4", QAccessible::EditableText},
        {"ip.2", "Gate&way, part 2 of 4", QAccessible::EditableText},
        {"ip.3", "Gate&way, part 3 of 4", QAccessible::EditableText},
        {"ip.4", "Gate&way, part 4 of 4", QAccessible::EditableText},
        {"button", "Re&set", QAccessible::Button},
        {"image", "Maker & logo", -1},
    });
}

// Changes the label through control data after the controls were built, so a name that was set
// once at creation and never again would fail here.
TEST_F(AccessibilityTest, NamesFollowALabelTheDtmChanges) {
    std::vector<std::unique_ptr<IFdtControl>> controls;
    controls.push_back(Build("<FdtTextControl tag='text' label='Old'/>"));
    controls.push_back(Build("<FdtPackedAsciiControl tag='packed' label='Old'/>"));
    controls.push_back(Build(QStringLiteral("<FdtComboBoxControl tag='combo' label='Old'>"
                                            "%1</FdtComboBoxControl>")
                                 .arg(QLatin1String(kChoices))));
    controls.push_back(Build("<FdtIPAddressControl tag='ip' label='Old'/>"));
    controls.push_back(Build("<FdtButtonControl tag='button' label='Old' actionId='3'/>"));
    // The same data goes to all five controls; the XML entity arrives as a plain '&', which the
    // names must keep.
    for (const auto& control : controls) {
        ASSERT_NE(control, nullptr);
        Apply(*control, "<ControlData label='New &amp;name'/>");
    }
    // The part name "ip.3" shows that the address control builds the names of its parts anew from
    // the changed label, not just its own.
    ExpectAnnounced({
        {"text", "New &name", -1},
        {"packed", "New &name", -1},
        {"combo", "New &name", -1},
        {"ip", "New &name", -1},
        {"ip.3", "New &name, part 3 of 4", -1},
        {"button", "New &name", -1},
    });
    // Data without a label leaves the names as they are.
    for (const auto& control : controls) Apply(*control, "<ControlData/>");
    ExpectAnnounced({{"text", "New &name", -1}, {"ip.1", "New &name, part 1 of 4", -1}});
}

// Each field is labelled by its label, so that a list is still known by its label once it is
// announced by its chosen item; an '&' in the label stays a character.
TEST_F(AccessibilityTest, EveryFieldIsLabelledByItsLabel) {
    // Templates with %1 for the label. Only the combo box has a place %2, which takes its choices.
    const char* const fields[] = {
        "<FdtTextControl tag='c' label='%1'/>",
        "<FdtPackedAsciiControl tag='c' label='%1'/>",
        "<FdtComboBoxControl tag='c' label='%1'>%2</FdtComboBoxControl>",
        "<FdtIPAddressControl tag='c' label='%1'/>",
    };
    // The same label twice: escaped as it stands in the XML, and as the reader is expected to
    // speak it.
    struct Label {
        const char* xml;
        const char* heard;
    };
    const Label labels[] = {{"Mode", "Mode"}, {"Fast &amp; safe", "Fast & safe"}};
    for (const char* field : fields) {
        for (const Label& label : labels) {
            // Both arguments go into one arg call, which does not look for placeholders in text it
            // has just inserted; the %1 inside the field's template therefore stays as it is in
            // the trace.
            SCOPED_TRACE(QStringLiteral("%1 %2")
                             .arg(QLatin1String(field), QLatin1String(label.xml))
                             .toStdString());
            const auto control = Build(QString::fromLatin1(field).arg(QString::fromUtf8(label.xml),
                                                                      QLatin1String(kChoices)));
            ASSERT_NE(control, nullptr);
            QWidget* labelWindow = Window("c.label");
            QAccessibleInterface* face = Interface(Window("c"));
            ASSERT_TRUE(labelWindow && face);
            // Stays in place when no relation leads to the label window, so the failure message
            // says what was wrong instead of showing an empty text.
            QString heard = QStringLiteral("<no relation>");
            // Each relation pairs an interface with the kind of relation. Comparing the object
            // makes sure that it is this control's own label window, not another window that
            // happens to have the same text.
            for (const auto& [other, relation] : face->relations(QAccessible::Label))
                if (other && other->object() == labelWindow) heard = other->text(QAccessible::Name);
            EXPECT_EQ(heard, QString::fromUtf8(label.heard));
            // The next round builds another control with the tag 'c', and Window would find the
            // old windows if they were still there.
            control->Destroy();
        }
    }
}

// In Qt a label with a buddy turns "&Speed" into the shortcut Alt+S, which moves the focus to the
// buddy. The test presses that key and then checks the drawing, since a mnemonic would also hide
// the '&' and underline the S.
TEST_F(AccessibilityTest, ADtmLabelIsNoMnemonic) {
    const auto control = Build("<FdtTextControl tag='text' label='&amp;Speed'/>");
    // A second field to hold the focus: had the first one been focused already, a shortcut that
    // jumps to it would change nothing and go unseen.
    const auto other = Build("<FdtTextControl tag='other' label='Other'/>");
    QWidget* window = m_view.GetWindow();
    window->show();
    // Focus and shortcuts work only in the active window, and focusWidget reports nothing without
    // one.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    Window("other")->setFocus();

    // Must leave the focus where it is; as a mnemonic it would move it to the field labelled
    // "&Speed".
    QTest::keyClick(window, Qt::Key_S, Qt::AltModifier);

    EXPECT_EQ(QApplication::focusWidget(), Window("other"));
    // The label shows the text as the DTM wrote it, as a plain label of it would.
    auto* label = qobject_cast<QLabel*>(Window("text.label"));
    // The drawing can be compared only if the label window is a QLabel, as its alignment, word
    // wrap and font are copied below.
    ASSERT_NE(label, nullptr);
    // A QLabel without a buddy draws '&' as a character, which makes it the reference. It is a
    // child of the same window so that both inherit the same surroundings.
    QLabel plain(window);
    plain.setTextFormat(Qt::PlainText);
    // Alignment, word wrap, font, margins and geometry are all copied, because a difference in one
    // of them could change pixels and fail the comparison for a reason other than the '&'.
    plain.setAlignment(label->alignment());
    plain.setWordWrap(label->wordWrap());
    plain.setFont(label->font());
    plain.setText(QStringLiteral("&Speed"));
    plain.setContentsMargins(label->contentsMargins());
    plain.setGeometry(label->geometry());
    plain.show();
    EXPECT_EQ(label->grab().toImage(), plain.grab().toImage());
}

// Runs each control through all its states and compares icon, description, name, visibility and
// role of the indicator after each update.
TEST_F(AccessibilityTest, IndicatorsDescribeTheStateTheyShow) {
    struct State {
        const char* data;
        unsigned int icon;
        // Expected as both the description and the name of the indicator; an empty text also means
        // that the indicator is reported as invisible.
        const char* description;
        const char* attribute;  // what the control must read to show the state
    };
    const State kStates[] = {
        {"<ControlData modified='1'/>", kIconModified, "Changed here", "modified"},
        {"<ControlData refreshing='1'/>", kIconRefreshing, "Read again and again", "refreshing"},
        {"<ControlData available='0'/>", kIconNotAvailable, "Gone", "available"},
        {"<ControlData semanticError='Above the limit'/>", kIconInvalid, "Above the limit",
         "semanticError"},
        // Invalid without a message of its own: the words for an unknown validation error.
        {"<ControlData semanticError=''/>", kIconInvalid, "Something is wrong", "semanticError"},
        {"<ControlData/>", kIconNormal, "", ""},
    };
    struct Control {
        QString description;
        const char* notRead;  // the state attribute this control does not read, if any
    };
    const QString choices = QLatin1String(kChoices);
    const Control controls[] = {
        {QStringLiteral("<FdtTextControl tag='c' label='L'/>"), ""},
        {QStringLiteral("<FdtPackedAsciiControl tag='c' label='L'/>"), ""},
        {QStringLiteral("<FdtComboBoxControl tag='c' label='L'>%1</FdtComboBoxControl>")
             .arg(choices),
         ""},
        {QStringLiteral("<FdtOptionControl tag='c' label='L'>%1</FdtOptionControl>").arg(choices),
         "refreshing"},
        {QStringLiteral("<FdtBitEnumeratedControl tag='c' label='L'>"
                        "<BitEnumerator value='1' label='Run'/></FdtBitEnumeratedControl>"),
         "semanticError"},
        {QStringLiteral("<FdtIPAddressControl tag='c' label='L'/>"), ""},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.description.toStdString());
        const auto control = Build(c.description);
        ASSERT_NE(control, nullptr);
        QWidget* indicator = Window("c.indicator");
        ASSERT_NE(indicator, nullptr);
        // Before any control data has come, the indicator has nothing to describe.
        EXPECT_EQ(Description(indicator), QString());
        // One after the other, so that each state replaces the one before.
        for (const State& state : kStates) {
            // Skips a state the control does not read, such as refreshing for the option control.
            // The second condition is needed because a control that reads everything has an empty
            // notRead, which would equal the empty attribute of the last state and skip the normal
            // state too.
            if (qstrcmp(state.attribute, c.notRead) == 0 && *c.notRead) continue;
            SCOPED_TRACE(state.data);
            Apply(*control, QString::fromLatin1(state.data));
            // The indicator publishes the icon it shows as a property, so the test needs no look
            // at the pixels.
            EXPECT_EQ(indicator->property(kIndicatorIconProperty).toInt(),
                      static_cast<int>(state.icon));
            EXPECT_EQ(Description(indicator), QString::fromUtf8(state.description));
            // Named by the state it shows; the normal state shows nothing to read.
            m_view.GetWindow()->show();
            // Read only after the view is shown: in a hidden view every child counts as invisible,
            // and the check of the invisible state below would say nothing about the indicator.
            QAccessibleInterface* face = Interface(indicator);
            EXPECT_EQ(face->text(QAccessible::Name), QString::fromUtf8(state.description));
            // An empty description gives true here, so exactly the normal state has to be
            // invisible to the reader.
            EXPECT_EQ(bool(face->state().invisible), !*state.description);
            EXPECT_EQ(face->role(), QAccessible::Graphic);
        }
    }
}

// Markup in a tooltip must be heard as the characters the DTM sent: neither interpreted as rich
// text nor stripped.
TEST_F(AccessibilityTest, TooltipsAreDescriptionsInTheDtmsWords) {
    const auto text = Build("<FdtTextControl tag='text' label='Speed'/>");
    const auto button = Build("<FdtButtonControl tag='button' label='Reset' actionId='3'/>");
    Apply(*text, "<ControlData tooltip='Motor &lt;b&gt;speed&lt;/b&gt; in rpm'/>");
    Apply(*button, "<ControlData tooltip='Back to the defaults'/>");
    // A text control carries its tooltip on the label window, a button on itself, so the two
    // descriptions are looked up in different places.
    EXPECT_EQ(Description(Window("text.label")), QStringLiteral("Motor <b>speed</b> in rpm"));
    EXPECT_EQ(Description(Window("button")), QStringLiteral("Back to the defaults"));

    // A check box's tooltip comes with its bit.
    const auto bits = Build(
        "<FdtBitEnumeratedControl tag='bits' label='Flags'><BitEnumerator value='2' label='Run' "
        "tooltip='Motor &lt;runs&gt;'/><BitEnumerator value='4' label='Fault'/>"
        "</FdtBitEnumeratedControl>");
    // Mask 2 is bit 1 and mask 4 is bit 2; the second has no tooltip in the description and must
    // not take over its neighbour's.
    EXPECT_EQ(Description(Window("bits.bit1")), QStringLiteral("Motor <runs>"));
    EXPECT_EQ(Description(Window("bits.bit2")), QString());

    // An empty tooltip takes the description away with it.
    Apply(*button, "<ControlData tooltip=''/>");
    EXPECT_EQ(Description(Window("button")), QString());
}

// The field itself tells its unit and what its indicator shows, as a reader that never visits
// the indicator must hear it.
TEST_F(AccessibilityTest, FieldsAreDescribedByTheirUnitAndTheirState) {
    struct State {
        const char* data;
        // The part of the description that comes from the state; the field's own text goes before
        // it.
        const char* heard;
        const char* attribute;  // what the control must read to show the state
    };
    const State kStates[] = {
        {"<ControlData modified='1'/>", "Changed here", "modified"},
        {"<ControlData refreshing='1'/>", "Read again and again", "refreshing"},
        {"<ControlData available='0'/>", "Gone", "available"},
        {"<ControlData semanticError='Above the limit'/>", "Above the limit", "semanticError"},
        {"<ControlData/>", "", ""},
    };
    struct Field {
        QString description;
        // Object names of the windows that take the input. For the address control the first and
        // the last part stand for all four.
        std::vector<const char*> inputs;
        const char* own;      // what the input says of itself
        const char* notRead;  // the state attribute this control does not read, if any
    };
    const QString choices = QLatin1String(kChoices);
    const Field fields[] = {
        {QStringLiteral("<FdtTextControl tag='c' label='L' unit='ms'/>"), {"c"}, "ms", ""},
        {QStringLiteral("<FdtPackedAsciiControl tag='c' label='L' unit='ms'/>"), {"c"}, "ms", ""},
        {QStringLiteral("<FdtComboBoxControl tag='c' label='L' unit='ms'>%1</FdtComboBoxControl>")
             .arg(choices),
         {"c"},
         "ms",
         ""},
        {QStringLiteral("<FdtIPAddressControl tag='c' label='L'/>"), {"c.1", "c.4"}, "", ""},
        {QStringLiteral("<FdtOptionControl tag='c' label='L'>%1</FdtOptionControl>").arg(choices),
         {"c.0", "c.1"},
         "",
         "refreshing"},
        {QStringLiteral("<FdtBitEnumeratedControl tag='c' label='L'><BitEnumerator value='1' "
                        "label='Run' tooltip='Motor runs'/></FdtBitEnumeratedControl>"),
         {"c.bit0"},
         "Motor runs",
         "semanticError"},
    };
    for (const Field& field : fields) {
        SCOPED_TRACE(field.description.toStdString());
        const auto control = Build(field.description);
        ASSERT_NE(control, nullptr);
        for (const State& state : kStates) {
            // Leaves out the pairs where the control ignores the attribute, for example the
            // bit-enumerated control with semanticError; its description would not change and the
            // expected text would be wrong.
            if (*field.notRead && qstrcmp(state.attribute, field.notRead) == 0) continue;
            SCOPED_TRACE(state.data);
            Apply(*control, QString::fromLatin1(state.data));
            // Builds the expected text from the parts that are not empty, so that no separator
            // stands alone: "ms" and "Changed here" give "ms; Changed here", an option button that
            // is not available gives just "Gone", and a text field in the normal state just "ms".
            QStringList heard;
            for (const char* part : {field.own, state.heard})
                if (*part) heard << QString::fromUtf8(part);
            // All inputs of a control must say the same; the name streamed at the end tells which
            // one did not.
            for (const char* input : field.inputs)
                EXPECT_EQ(Description(Window(input)), heard.join(QStringLiteral("; "))) << input;
        }
    }

    // A new unit and the validator's message for what was typed reach the field too.
    const auto text = Build("<FdtTextControl tag='t' label='L' unit='ms'/>");
    // Unit and state change in one update, and the new unit replaces "ms" instead of being added
    // to it.
    Apply(*text, "<ControlData unit='s' modified='1'/>");
    EXPECT_EQ(Description(Window("t")), QStringLiteral("s; Changed here"));
    // The text 'abc' is no number between 0 and 9, so the validator that comes with the same data
    // rejects it. The data has no modified attribute, so "Changed here" is gone as well.
    Apply(
        *text,
        "<ControlData value='abc'><Validator type='numericRange' min='0' max='9'/></ControlData>");
    // The message is taken from the indicator and not spelled out here. It must not be empty, or
    // the comparison below would hold for a field that announces no error.
    const QString message = Description(Window("t.indicator"));
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(Description(Window("t")), QStringLiteral("s; ") + message);
}

// A radio button or a check box is heard as a member of a grouping named after its control's
// label, and as labelled by it.
TEST_F(AccessibilityTest, ChoicesAreMembersOfAGroupNamedAfterTheirLabel) {
    const QString choices = QLatin1String(kChoices);
    struct Control {
        QString description;
        std::vector<const char*> buttons;
    };
    // Descriptions with %1 for the label; only the option control uses %2 for its choices.
    const Control controls[] = {
        {QStringLiteral("<FdtOptionControl tag='c' label='%1'>%2</FdtOptionControl>"),
         {"c.0", "c.1"}},
        {QStringLiteral("<FdtBitEnumeratedControl tag='c' label='%1'><BitEnumerator value='1' "
                        "label='Out 1'/><BitEnumerator value='2' label='Out 2'/>"
                        "</FdtBitEnumeratedControl>"),
         {"c.bit0", "c.bit1"}},
    };
    const char* const labels[] = {"After power-on", "R&amp;D outputs"};
    for (const Control& c : controls) {
        for (const char* label : labels) {
            SCOPED_TRACE((c.description + QLatin1String(label)).toStdString());
            const auto control = Build(c.description.arg(QString::fromUtf8(label), choices));
            ASSERT_NE(control, nullptr);
            // The label goes into the XML escaped but is heard unescaped: "R&amp;D outputs"
            // becomes "R&D outputs".
            QString heard =
                QString::fromUtf8(label).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            // The first round checks the label from the description, the second the one applied at
            // the end of the first. The update after the second round sets the same label again
            // and is not checked.
            for (int round = 0; round < 2; ++round) {
                for (const char* button : c.buttons) {
                    SCOPED_TRACE(button);
                    QAccessibleInterface* face = Interface(Window(button));
                    ASSERT_NE(face, nullptr);
                    // The parent in the accessibility tree is what a reader announces as the group
                    // when it enters one of the buttons.
                    QAccessibleInterface* group = face->parent();
                    ASSERT_NE(group, nullptr);
                    EXPECT_EQ(group->role(), QAccessible::Grouping);
                    EXPECT_EQ(group->text(QAccessible::Name), heard);
                    // Collects all label relations and compares the whole list, so a button that
                    // had a second label or the same one twice would fail too.
                    QStringList labelledBy;
                    for (const auto& [other, relation] : face->relations(QAccessible::Label))
                        if (other) labelledBy << other->text(QAccessible::Name);
                    EXPECT_EQ(labelledBy, QStringList{heard});
                }
                // The group follows a label the DTM changes.
                Apply(*control, "<ControlData label='Outputs &amp; more'/>");
                // The expected name changes along with the label, ready for the second round.
                heard = QStringLiteral("Outputs & more");
            }
            control->Destroy();
        }
    }
}

// An image with an action is a button a keyboard reaches and clicks; an image without one is
// a picture named by what is said of it, or, with nothing said, no more than decoration.
TEST_F(AccessibilityTest, ImagesAreButtonsPicturesOrDecoration) {
    // One image control by its attributes and what becomes of it: role, spoken name, whether a
    // reader skips it and whether the Tab key stops at it.
    struct Case {
        const char* attributes;
        int role;
        const char* name;
        bool hidden;
        bool keyboardStop;
    };
    const Case cases[] = {
        {"tag='logo' label='Open the manual' actionId='7'", QAccessible::Button, "Open the manual",
         false, true},
        // The tag names the control for the DTM, never for the user.
        {"tag='logo' actionId='7'", QAccessible::Button, "", false, true},
        {"tag='logo' label='Maker'", QAccessible::Graphic, "Maker", false, false},
        {"tag='logo'", QAccessible::Graphic, "", true, false},
    };
    const QString picture = PicturePath();
    // Counts the events that reach the controller. The handler below refers to it, and it goes
    // back to 0 before the keys of each case.
    int actions = 0;
    ON_CALL(m_controller, FireEvent(::testing::_)).WillByDefault([&actions](CUIEventBase&) {
        ++actions;
        return true;
    });
    QWidget* view = m_view.GetWindow();
    view->show();
    // Setting the focus and sending keys needs an active window, so the view is shown and
    // activated once before the cases.
    QApplication::setActiveWindow(view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(view));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const auto control = Build(QStringLiteral("<FdtImageControl imagePath='%1' %2/>")
                                       .arg(picture, QLatin1String(c.attributes)));
        ASSERT_NE(control, nullptr);
        QWidget* image = Window("logo");
        QAccessibleInterface* face = Interface(image);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), c.role);
        EXPECT_EQ(face->text(QAccessible::Name), QString::fromUtf8(c.name));
        EXPECT_EQ(bool(face->state().invisible), c.hidden);
        // Tab focus is expected exactly where an actionId is given, whether or not the image has a
        // label.
        EXPECT_EQ(bool(image->focusPolicy() & Qt::TabFocus), c.keyboardStop);

        actions = 0;
        image->setFocus();
        // A button must answer to the space bar and to both Enter keys, the one of the main
        // keyboard and the one of the number pad.
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
            QTest::keyClick(image, key);
        // An image without an action may have no action interface, or one that does not offer a
        // press; then nothing is triggered and the count stays 0.
        if (QAccessibleActionInterface* action = face->actionInterface();
            action && action->actionNames().contains(QAccessibleActionInterface::pressAction()))
            action->doAction(QAccessibleActionInterface::pressAction());
        // Three keys and one press through the accessibility interface make four events; an image
        // without an action must raise none, though it was given the same keys.
        EXPECT_EQ(actions, c.keyboardStop ? 4 : 0);
        control->Destroy();
    }
}

// Wherever the user may not change the value, the text field looks read-only: it shows the
// window's background, not the base of an input.
TEST_F(AccessibilityTest, AReadOnlyFieldLooksReadOnly) {
    struct Case {
        const char* description;
        const char* data;
        // Whether the host permits editing, set in the fixture before the control is built.
        bool allowed;
        bool readOnly;
    };
    // Each way to lose the right to edit is tried by itself: no permission, control data with
    // enabled='0', and a description with enabled='0'.
    const Case cases[] = {
        {"<FdtTextControl tag='c' label='L'/>", "<ControlData/>", true, false},
        {"<FdtTextControl tag='c' label='L'/>", "<ControlData/>", false, true},
        {"<FdtTextControl tag='c' label='L'/>", "<ControlData enabled='0'/>", true, true},
        {"<FdtTextControl tag='c' label='L' enabled='0'/>", "<ControlData/>", true, true},
        {"<FdtPackedAsciiControl tag='c' label='L'/>", "<ControlData/>", false, true},
        {"<FdtPackedAsciiControl tag='c' label='L'/>", "<ControlData/>", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 allowed %3")
                         .arg(QLatin1String(c.description), QLatin1String(c.data))
                         .arg(c.allowed)
                         .toStdString());
        // Set before Build, so that the control is created under this permission and not only
        // updated under it.
        m_editingAllowed = c.allowed;
        const auto control = Build(c.description);
        ASSERT_NE(control, nullptr);
        Apply(*control, QString::fromLatin1(c.data));
        QWidget* field = Window("c");
        ASSERT_NE(field, nullptr);
        const QPalette& shown = field->palette();
        // The base colour equals the window's colour exactly when the field is read-only. The
        // comparison tells the two looks apart only with a palette whose Base and Window colours
        // differ.
        EXPECT_EQ(
            shown.color(QPalette::Base) == m_view.GetWindow()->palette().color(QPalette::Window),
            c.readOnly);
        // The look alone is not enough: a reader has to learn the same through the state.
        EXPECT_EQ(bool(Interface(field)->state().readOnly), c.readOnly);
        // Editable again, it looks as it did.
        m_editingAllowed = true;
        // The permission is back and the data no longer disables the field; the update makes the
        // control work out its look again.
        Apply(*control, "<ControlData/>");
        // A control disabled by its own description does not become editable through control data,
        // so it has no normal look to return to.
        if (!QByteArray(c.description).contains("enabled='0'")) {
            EXPECT_EQ(field->palette().color(QPalette::Base),
                      QApplication::palette().color(QPalette::Base));
        }
        control->Destroy();
    }
}

}  // namespace
}  // namespace tavrik
