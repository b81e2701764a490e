// The rights a DTM gives (access refused, user level "observer", access granted) reach every
// control type from the moment it is built, before any control data arrive, and follow each
// change of the rights: what a user does to a control is handed to the edit model exactly
// when editing is allowed. The rights are decided as in a running dialog: by the controller
// and the edit model base from the DTM's answer and the user level.
#include "tavrik/controller/ui_controller.h"
#include "tavrik/controls/bit_enumerated_control.h"
#include "tavrik/controls/bit_enumerator.h"
#include "tavrik/controls/button_control.h"
#include "tavrik/controls/combo_box_control.h"
#include "tavrik/controls/image_control.h"
#include "tavrik/controls/ip_address_control.h"
#include "tavrik/controls/ip_address_field.h"
#include "tavrik/controls/option_button.h"
#include "tavrik/controls/option_control.h"
#include "tavrik/controls/text_control.h"
#include "tavrik/model/edit_model_base.h"
#include "tests/controls/controls_fixture.h"
#include "tests/support/fake_dtm.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>

#include <ostream>
#include <tuple>

namespace tavrik {
namespace {

enum class Rights { Refused, Observer, Granted };

const char* RightsName(Rights rights) {
    switch (rights) {
        case Rights::Refused:
            return "AccessRefused";
        case Rights::Observer:
            return "Observer";
        case Rights::Granted:
            return "Granted";
    }
    return "";
}

struct ControlType {
    const char* name;
    const char* description;
    // What a user's change raises when editing is allowed; empty for the types that take
    // no input.
    const char* event;
};

void PrintTo(const ControlType& type, std::ostream* out) {
    *out << type.name;
}

void PrintTo(Rights rights, std::ostream* out) {
    *out << RightsName(rights);
}

const ControlType kControlTypes[] = {
    {"Text", "<FdtTextControl tag='t'/>", "TextDataSet"},
    {"PackedAscii", "<FdtPackedAsciiControl tag='p'/>", "TextDataSet"},
    {"ComboBox",
     "<FdtComboBoxControl tag='c'><Choice caption='A' tag='a'/><Choice caption='B' tag='b'/>"
     "<Choice caption='C' tag='c'/></FdtComboBoxControl>",
     "ComboBoxSet"},
    {"Option",
     "<FdtOptionControl tag='o'><Choice caption='A' tag='a'/><Choice caption='B' tag='b'/>"
     "</FdtOptionControl>",
     "OptionSet"},
    {"BitEnumerated",
     "<FdtBitEnumeratedControl tag='e'><BitEnumerator label='Bit 0' value='1'/>"
     "</FdtBitEnumeratedControl>",
     "BitEnumSet"},
    {"IPAddress", "<FdtIPAddressControl tag='i'/>", "TextDataSet"},
    {"Button", "<FdtButtonControl tag='b' actionId='5'/>", "Action"},
    {"Image", "<FdtImageControl resourceId='1' actionId='6'/>", "Action"},
    {"StaticText", "<FdtStaticTextControl label='Static'/>", ""},
    {"Caption", "<FdtCaptionControl label='Caption'/>", ""},
};

// The edit model a dialog runs on: the base's editing rule, and a record of the events that
// reach it.
class RecordingEditModel final : public CEditModelBase {
public:
    void CreateViews() override {}
    bool OnTextDataSetEvent(CTextDataSetEvent&) override { return Record("TextDataSet"); }
    bool OnComboBoxSetEvent(CComboBoxSetEvent&) override { return Record("ComboBoxSet"); }
    bool OnOptionSetEvent(COptionSetEvent&) override { return Record("OptionSet"); }
    bool OnBitEnumSetEvent(CBitEnumSetEvent&) override { return Record("BitEnumSet"); }
    bool OnActionEvent(CActionEvent&) override { return Record("Action"); }

    QStringList events;

private:
    bool Record(const char* name) {
        events << QString::fromLatin1(name);
        return true;
    }
};

// The windows a user changes the value in.
std::vector<QWidget*> InputWindows(IFdtControl& control) {
    if (auto* text = dynamic_cast<CFdtTextControl*>(&control)) return {text->EditWindow()};
    if (auto* combo = dynamic_cast<CFdtComboBoxControl*>(&control)) return {combo->ComboWindow()};
    if (auto* option = dynamic_cast<CFdtOptionControl*>(&control))
        return {option->Button(0), option->Button(1)};
    if (auto* bits = dynamic_cast<CFdtBitEnumeratedControl*>(&control)) return {bits->CheckBox(0)};
    if (auto* address = dynamic_cast<CFdtIPAddressControl*>(&control))
        return {address->AddressWindow()};
    if (auto* button = dynamic_cast<CFdtButtonControl*>(&control)) return {button->Window()};
    if (auto* image = dynamic_cast<CFdtImageControl*>(&control)) return {image->Window()};
    return {};
}

bool TakesInput(QWidget* window) {
    const auto* edit = qobject_cast<QLineEdit*>(window);
    return window->isEnabled() && !(edit && edit->isReadOnly());
}

// What a person does to change the value, to a new value each time: keys and clicks that
// reach the widgets only as far as Qt lets them, as they would from the keyboard and mouse.
void ChangeAsAUser(IFdtControl& control) {
    if (auto* text = dynamic_cast<CFdtTextControl*>(&control)) {
        QTest::keyClicks(text->EditWindow(), QStringLiteral("A"));
        QTest::keyClick(text->EditWindow(), Qt::Key_Return);
    } else if (auto* combo = dynamic_cast<CFdtComboBoxControl*>(&control)) {
        QTest::keyClick(combo->ComboWindow(), Qt::Key_Down);
    } else if (auto* option = dynamic_cast<CFdtOptionControl*>(&control)) {
        option->Button(option->Button(0)->isChecked() ? 1 : 0)->click();
    } else if (auto* bits = dynamic_cast<CFdtBitEnumeratedControl*>(&control)) {
        bits->CheckBox(0)->click();
    } else if (auto* address = dynamic_cast<CFdtIPAddressControl*>(&control)) {
        QLineEdit* part = address->AddressWindow()->Part(3);
        QTest::keyClicks(part, QStringLiteral("9"));
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(part, &leave);
    } else if (auto* button = dynamic_cast<CFdtButtonControl*>(&control)) {
        button->Window()->click();
    } else if (auto* image = dynamic_cast<CFdtImageControl*>(&control)) {
        QTest::mouseClick(image->Window(), Qt::LeftButton);
    }
}

class RightsTest : public ::testing::Test {
protected:
    RightsTest() : m_dtm(testing::FakeDtm::Create()) {
        m_controller.SetTextResource(&m_texts);
        m_controller.SetEditModel(&m_model);
        m_model.Initialize(&m_controller, &m_texts, m_dtm, QStringLiteral("{invoke}"),
                           QStringLiteral("Tavrik.UICtrl"));
    }
    ~RightsTest() override { m_controller.SetEditModel(nullptr); }

    void Grant(Rights rights) {
        m_controller.SetAccessGranted(rights != Rights::Refused);
        m_controller.SetUserLevel(rights == Rights::Observer ? QStringLiteral("observer")
                                                             : QStringLiteral("maintenance"));
    }

    // The control the description builds for the view.
    std::unique_ptr<IFdtControl> Build(const QString& description) {
        m_documents.push_back(LoadXmlDocument(description));
        if (!m_documents.back()) return nullptr;
        std::unique_ptr<IFdtControl> control = CFdtControlFactory::Instance().CreateControl(
            m_documents.back()->SelectSingleNode(QStringLiteral("/*")), &m_view, &m_controller,
            nullptr);
        if (control) control->SetViewId(1);
        return control;
    }

    testing::FakeApplicationView m_view;
    testing::FakeTextResource m_texts;
    ComPtr<testing::FakeDtm> m_dtm;
    CUIController m_controller;
    RecordingEditModel m_model;
    std::vector<XmlDocumentPtr> m_documents;
};

class ControlRightsTest : public RightsTest,
                          public ::testing::WithParamInterface<std::tuple<ControlType, Rights>> {
protected:
    // The input takes what the user does exactly when `allowed`, and only then does the
    // edit model hear of it.
    void ExpectEditable(IFdtControl& control, bool allowed) {
        const ControlType& type = std::get<0>(GetParam());
        for (QWidget* window : InputWindows(control)) {
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(TakesInput(window), allowed) << window->objectName().toStdString();
        }
        const qsizetype before = m_model.events.size();
        ChangeAsAUser(control);
        QStringList expected;
        if (allowed && *type.event) expected << QString::fromLatin1(type.event);
        EXPECT_EQ(m_model.events.mid(before), expected);
    }
};

TEST_P(ControlRightsTest, FollowsTheRightsFromItsCreationOn) {
    const auto& [type, rights] = GetParam();
    Grant(rights);
    const std::unique_ptr<IFdtControl> control = Build(QString::fromUtf8(type.description));
    ASSERT_NE(control, nullptr);

    // No control data yet: the rights alone decide.
    {
        SCOPED_TRACE("created");
        ExpectEditable(*control, rights == Rights::Granted);
    }
    // The rights change, and the view refreshes its controls as it does on every change.
    const Rights other = rights == Rights::Granted ? Rights::Observer : Rights::Granted;
    Grant(other);
    control->RefreshEnabledState();
    {
        SCOPED_TRACE(RightsName(other));
        ExpectEditable(*control, other == Rights::Granted);
    }
    Grant(rights);
    control->RefreshEnabledState();
    {
        SCOPED_TRACE(RightsName(rights));
        ExpectEditable(*control, rights == Rights::Granted);
    }
}

INSTANTIATE_TEST_SUITE_P(
    TenTypes, ControlRightsTest,
    ::testing::Combine(::testing::ValuesIn(kControlTypes),
                       ::testing::Values(Rights::Refused, Rights::Observer, Rights::Granted)),
    [](const ::testing::TestParamInfo<ControlRightsTest::ParamType>& info) {
        return std::string(std::get<0>(info.param).name) + "_" +
               RightsName(std::get<1>(info.param));
    });

// A list changed from code rather than by the user (the list is disabled, so no person can)
// tells the edit model nothing without the right to edit, and shows its value again.
TEST_F(RightsTest, ComboBoxChangedFromCodeSendsNothingWithoutTheRight) {
    Grant(Rights::Refused);
    const auto control = Build(QString::fromUtf8(kControlTypes[2].description));
    auto* combo = dynamic_cast<CFdtComboBoxControl*>(control.get());
    ASSERT_NE(combo, nullptr);
    const XmlDocumentPtr data = LoadXmlDocument(QStringLiteral("<ControlData value='b'/>"));
    combo->Update(data->SelectSingleNode(QStringLiteral("/*")));
    combo->ComboWindow()->setCurrentIndex(2);
    EXPECT_TRUE(m_model.events.isEmpty());
    EXPECT_EQ(combo->ComboWindow()->currentIndex(), 1);

    Grant(Rights::Granted);
    combo->RefreshEnabledState();
    combo->ComboWindow()->setCurrentIndex(2);
    EXPECT_EQ(m_model.events, QStringList{QStringLiteral("ComboBoxSet")});
    EXPECT_EQ(combo->ComboWindow()->currentIndex(), 2);
}

}  // namespace
}  // namespace tavrik
