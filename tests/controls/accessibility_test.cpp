// What a screen reader announces for the controls' windows, read through QAccessible as it
// reads them: the names of the fields (after their DTM labels, '&' kept as a character),
// their roles, and the descriptions of the indicators and tooltips.
#include "tavrik/controls/fdt_control_base.h"
#include "tests/controls/controls_fixture.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace tavrik {
namespace {

using testing::ControlsTest;

// A field the test looks for by its object name and what is said about it.
struct Announced {
    const char* window;
    const char* name;
    int role;  // -1: not looked at
};

class AccessibilityTest : public ControlsTest {
protected:
    AccessibilityTest() {
        m_texts.SetUiText(kTextNotAvailable, QStringLiteral("Gone"));
        m_texts.SetUiText(kTextRefreshing, QStringLiteral("Read again and again"));
        m_texts.SetUiText(kTextModified, QStringLiteral("Changed here"));
        m_texts.SetUiText(19, QStringLiteral("Something is wrong"));
    }

    QWidget* Window(const char* objectName) {
        return m_view.GetWindow()->findChild<QWidget*>(QString::fromLatin1(objectName));
    }

    static QAccessibleInterface* Interface(QWidget* widget) {
        return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    }

    static QString Name(QWidget* widget) {
        QAccessibleInterface* face = Interface(widget);
        return face ? face->text(QAccessible::Name) : QStringLiteral("<no interface>");
    }

    static QString Description(QWidget* widget) {
        QAccessibleInterface* face = Interface(widget);
        return face ? face->text(QAccessible::Description) : QStringLiteral("<no interface>");
    }

    void ExpectAnnounced(const std::vector<Announced>& windows) {
        for (const Announced& expected : windows) {
            SCOPED_TRACE(expected.window);
            QWidget* widget = Window(expected.window);
            ASSERT_NE(widget, nullptr);
            QAccessibleInterface* face = Interface(widget);
            ASSERT_NE(face, nullptr);
            EXPECT_EQ(face->text(QAccessible::Name), QString::fromUtf8(expected.name));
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
        EXPECT_TRUE(image.save(path));
        return path;
    }

    QTemporaryDir m_folder;
};

// Every kind of field, each labelled with an '&' that Qt would take for a mnemonic mark.
constexpr const char* kChoices =
    "<Choice caption='Slow' tag='s'/>"
    "<Choice caption='Fast &amp;safe' tag='f'/>";

TEST_F(AccessibilityTest, EveryFieldIsNamedAfterItsLabelWithTheAmpersandKept) {
    std::vector<std::unique_ptr<IFdtControl>> controls;
    controls.push_back(Build("<FdtTextControl tag='text' label='R&amp;D limit'/>"));
    controls.push_back(Build("<FdtPackedAsciiControl tag='packed' label='Tag &amp;name'/>"));
    controls.push_back(Build(QStringLiteral("<FdtComboBoxControl tag='combo' label='&amp;Mode'>"
                                            "%1</FdtComboBoxControl>")
                                 .arg(QLatin1String(kChoices))));
    controls.push_back(Build(QStringLiteral("<FdtOptionControl tag='option' label='Speed'>"
                                            "%1</FdtOptionControl>")
                                 .arg(QLatin1String(kChoices))));
    controls.push_back(
        Build("<FdtBitEnumeratedControl tag='bits' label='Flags'>"
              "<BitEnumerator value='1' label='R&amp;D'/><BitEnumerator value='4' label='Fault'/>"
              "</FdtBitEnumeratedControl>"));
    controls.push_back(Build("<FdtIPAddressControl tag='ip' label='Gate&amp;way'/>"));
    controls.push_back(Build("<FdtButtonControl tag='button' label='Re&amp;set' actionId='3'/>"));
    controls.push_back(Build(
        QStringLiteral("<FdtImageControl tag='image' label='Maker &amp; logo' imagePath='%1'/>")
            .arg(PicturePath())));
    for (const auto& control : controls) ASSERT_NE(control, nullptr);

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

TEST_F(AccessibilityTest, NamesFollowALabelTheDtmChanges) {
    std::vector<std::unique_ptr<IFdtControl>> controls;
    controls.push_back(Build("<FdtTextControl tag='text' label='Old'/>"));
    controls.push_back(Build("<FdtPackedAsciiControl tag='packed' label='Old'/>"));
    controls.push_back(Build(QStringLiteral("<FdtComboBoxControl tag='combo' label='Old'>"
                                            "%1</FdtComboBoxControl>")
                                 .arg(QLatin1String(kChoices))));
    controls.push_back(Build("<FdtIPAddressControl tag='ip' label='Old'/>"));
    controls.push_back(Build("<FdtButtonControl tag='button' label='Old' actionId='3'/>"));
    for (const auto& control : controls) {
        ASSERT_NE(control, nullptr);
        Apply(*control, "<ControlData label='New &amp;name'/>");
    }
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

// Once an item is chosen the list is announced by the item; its label still reaches a screen
// reader through the "labelled by" relation, as long as the label holds no '&' that a buddy
// would turn into a mnemonic.
TEST_F(AccessibilityTest, AChosenListIsStillLabelledByItsLabel) {
    struct Case {
        const char* label;
        bool related;
    };
    const Case cases[] = {{"Mode", true}, {"Fast &amp; safe", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto control = Build(QStringLiteral("<FdtComboBoxControl tag='combo' label='%1'>"
                                                  "%2</FdtComboBoxControl>")
                                       .arg(QString::fromUtf8(c.label), QLatin1String(kChoices)));
        ASSERT_NE(control, nullptr);
        QWidget* combo = Window("combo");
        QWidget* label = Window("combo.label");
        ASSERT_TRUE(combo && label);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(combo);
        ASSERT_NE(face, nullptr);
        bool labelled = false;
        for (const auto& [other, relation] : face->relations(QAccessible::Label))
            if (other && other->object() == label) labelled = true;
        EXPECT_EQ(labelled, c.related);
        control->Destroy();
    }
}

TEST_F(AccessibilityTest, ADtmLabelIsNoMnemonic) {
    const auto control = Build("<FdtTextControl tag='text' label='&amp;Speed'/>");
    const auto other = Build("<FdtTextControl tag='other' label='Other'/>");
    QWidget* window = m_view.GetWindow();
    window->show();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    Window("other")->setFocus();

    QTest::keyClick(window, Qt::Key_S, Qt::AltModifier);

    EXPECT_EQ(QApplication::focusWidget(), Window("other"));
    auto* label = qobject_cast<QLabel*>(Window("text.label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("&Speed"));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

TEST_F(AccessibilityTest, IndicatorsDescribeTheStateTheyShow) {
    struct State {
        const char* data;
        unsigned int icon;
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
        EXPECT_EQ(Description(indicator), QString());
        // One after the other, so that each state replaces the one before.
        for (const State& state : kStates) {
            if (qstrcmp(state.attribute, c.notRead) == 0 && *c.notRead) continue;
            SCOPED_TRACE(state.data);
            Apply(*control, QString::fromLatin1(state.data));
            EXPECT_EQ(indicator->property(kIndicatorIconProperty).toInt(),
                      static_cast<int>(state.icon));
            EXPECT_EQ(Description(indicator), QString::fromUtf8(state.description));
        }
    }
}

TEST_F(AccessibilityTest, TooltipsAreDescriptionsInTheDtmsWords) {
    const auto text = Build("<FdtTextControl tag='text' label='Speed'/>");
    const auto button = Build("<FdtButtonControl tag='button' label='Reset' actionId='3'/>");
    Apply(*text, "<ControlData tooltip='Motor &lt;b&gt;speed&lt;/b&gt; in rpm'/>");
    Apply(*button, "<ControlData tooltip='Back to the defaults'/>");
    EXPECT_EQ(Description(Window("text.label")), QStringLiteral("Motor <b>speed</b> in rpm"));
    EXPECT_EQ(Description(Window("button")), QStringLiteral("Back to the defaults"));

    // A check box's tooltip comes with its bit.
    const auto bits = Build(
        "<FdtBitEnumeratedControl tag='bits' label='Flags'><BitEnumerator value='2' label='Run' "
        "tooltip='Motor &lt;runs&gt;'/><BitEnumerator value='4' label='Fault'/>"
        "</FdtBitEnumeratedControl>");
    EXPECT_EQ(Description(Window("bits.bit1")), QStringLiteral("Motor <runs>"));
    EXPECT_EQ(Description(Window("bits.bit2")), QString());

    // An empty tooltip takes the description away with it.
    Apply(*button, "<ControlData tooltip=''/>");
    EXPECT_EQ(Description(Window("button")), QString());
}

}  // namespace
}  // namespace tavrik
