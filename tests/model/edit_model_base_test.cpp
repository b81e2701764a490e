#include "tavrik/model/edit_model_base.h"

#include "tavrik/model/action_event.h"
#include "tavrik/model/bit_enum_set_event.h"
#include "tavrik/model/combo_box_set_event.h"
#include "tavrik/model/option_set_event.h"
#include "tavrik/model/text_data_set_event.h"
#include "tavrik/model/view_activated_event.h"
#include "tavrik/model/view_request_event.h"
#include "tests/support/fake_dtm.h"
#include "tests/support/fake_text_resource.h"
#include "tests/support/mock_ui_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

namespace tavrik {
namespace {

using testing::FakeDtm;
using testing::FakeTextResource;
using testing::MockUIController;
using ::testing::NiceMock;
using ::testing::Return;

// CreateViews is left empty, so what the tests observe comes from the base class.
class TestEditModel : public CEditModelBase {
public:
    void CreateViews() override {}
};

// A concrete model that handles action events, to show ProcessEvent passes the answer on.
class ActionEditModel : public TestEditModel {
public:
    bool OnActionEvent(CActionEvent& event) override {
        event.SetFailed("rejected");
        return true;
    }
};

// The root declares the prefixes, so a body may use func:functionId as it stands. The root itself
// carries no id.
QString FunctionCall(const QString& body) {
    return "<FDT xmlns:fdt='x-schema:DTMFunctionCallSchema.xml' "
           "xmlns:func='x-schema:DTMFunctionsSchema.xml'>" +
           body + "</FDT>";
}

TEST(EditModelBase, GetFunctionId) {
    struct Case {
        const char* name;
        QString functionCall;
        quint32 expected;
    };
    // The attribute is matched by namespace, not by prefix, and the first one in the document
    // counts. It must be a decimal number that fits 32 bits: 4294967295 is the largest that does,
    // and 4294967296 is one too many and gives 0. A missing attribute, a malformed document and
    // text that is not a number give 0 as well.
    const Case cases[] = {
        {"on the root",
         "<FunctionCall xmlns:f='x-schema:DTMFunctionsSchema.xml' f:functionId='17'/>", 17},
        {"on a nested element, any prefix", FunctionCall("<a><b func:functionId='42'/></a>"), 42},
        {"largest value", FunctionCall("<b func:functionId='4294967295'/>"), 4294967295u},
        {"leading blank and plus sign", FunctionCall("<b func:functionId=' +9'/>"), 9},
        {"first of several", FunctionCall("<b func:functionId='5'/><c func:functionId='6'/>"), 5},
        {"minus one", FunctionCall("<b func:functionId='-1'/>"), 0},
        {"trailing letter", FunctionCall("<b func:functionId='12a'/>"), 0},
        {"empty", FunctionCall("<b func:functionId=''/>"), 0},
        {"out of range", FunctionCall("<b func:functionId='4294967296'/>"), 0},
        {"hexadecimal is not decimal", FunctionCall("<b func:functionId='0x11'/>"), 0},
        {"missing attribute", FunctionCall("<b other='17'/>"), 0},
        {"no namespace", FunctionCall("<b functionId='17'/>"), 0},
        {"other namespace", "<r xmlns:x='urn:other' x:functionId='17'/>", 0},
        {"element, not attribute", FunctionCall("<func:functionId>17</func:functionId>"), 0},
        {"not well-formed", "<FDT func:functionId='17'", 0},
        {"undeclared prefix", "<FDT func:functionId='17'/>", 0},
        {"empty text", QString(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEditModel model;
        model.SetFunctionCall(c.functionCall);
        // The text is kept as given even when no id can be read from it.
        EXPECT_EQ(model.GetFunctionCall(), c.functionCall);
        EXPECT_EQ(model.GetFunctionId(), c.expected);
    }
}

TEST(EditModelBase, EditingNeedsAccessAndANonObserverLevel) {
    struct Case {
        QString userLevel;
        bool accessGranted;
        bool expected;
    };
    // Access must be granted and the level must not be exactly "observer". "Observer" and
    // "observer " with a trailing blank count as other levels and allow editing, as does an empty
    // level.
    const Case cases[] = {
        {"observer", true, false},  {"Observer", true, true},  {"operator", true, true},
        {"", true, true},           {"observer ", true, true}, {"observer", false, false},
        {"operator", false, false}, {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userLevel.toStdString() + (c.accessGranted ? " granted" : " denied"));
        NiceMock<MockUIController> controller;
        // ON_CALL sets the answers without expecting calls, so the test does not fix how often the
        // model asks.
        ON_CALL(controller, GetUserLevel()).WillByDefault(Return(c.userLevel));
        ON_CALL(controller, IsAccessGranted()).WillByDefault(Return(c.accessGranted));
        TestEditModel model;
        model.Initialize(&controller, nullptr, nullptr, "invoke", "Tavrik.UICtrl");
        // The model's own copy of the level does not count: the controller's does.
        model.SetUserLevel("observer");
        EXPECT_EQ(model.IsEditingAllowed(), c.expected);
    }
    // Without Initialize there is no controller to ask, and the answer is no.
    EXPECT_FALSE(TestEditModel().IsEditingAllowed());
}

TEST(EditModelBase, InitializeKeepsTheLinkContext) {
    NiceMock<MockUIController> controller;
    FakeTextResource texts;
    TestEditModel model;
    model.Initialize(&controller, &texts, nullptr, "invoke-7", "Tavrik.UICtrl");

    EXPECT_EQ(model.GetController(), &controller);
    EXPECT_EQ(model.GetTextProvider(), &texts);
    EXPECT_EQ(model.GetInvokeId(), "invoke-7");
    EXPECT_EQ(model.GetProgId(), "Tavrik.UICtrl");
    // The function call and user level come through their own setters and are still empty here; a
    // null DTM leaves both interface pointers null.
    EXPECT_TRUE(model.GetFunctionCall().isEmpty());
    EXPECT_TRUE(model.GetUserLevel().isEmpty());
    EXPECT_FALSE(model.GetDtmUiData());
    EXPECT_FALSE(model.GetDtmUiServices());

    model.SetUserLevel("operator");
    EXPECT_EQ(model.GetUserLevel(), "operator");
}

TEST(EditModelBase, ActiveViewIsTheControllersViewOfTheActiveId) {
    EXPECT_EQ(TestEditModel().GetActiveView(), nullptr);
    NiceMock<MockUIController> controller;
    auto* const view = reinterpret_cast<IApplicationView*>(&controller);  // never called
    ON_CALL(controller, GetActiveViewId()).WillByDefault(Return(4));
    ON_CALL(controller, GetView(::testing::_)).WillByDefault(Return(nullptr));
    ON_CALL(controller, GetView(4)).WillByDefault(Return(view));
    TestEditModel model;
    model.Initialize(&controller, nullptr, nullptr, "invoke", "prog");
    EXPECT_EQ(model.GetActiveView(), view);
    // No active view: the controller answers -1, which names no view.
    ON_CALL(controller, GetActiveViewId()).WillByDefault(Return(-1));
    EXPECT_EQ(model.GetActiveView(), nullptr);
}

TEST(EditModelBase, InitializeQueriesTheDtmInterfacesItFinds) {
    struct Case {
        const char* name;
        bool missingData;
        bool missingServices;
    };
    const Case cases[] = {
        {"both", false, false},
        {"services only", true, false},
        {"data only", false, true},
        {"neither", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<FakeDtm> dtm = FakeDtm::Create();
        dtm->SetMissing(IDtmUiData::Iid(), c.missingData);
        dtm->SetMissing(IDtmUiServices::Iid(), c.missingServices);
        {
            TestEditModel model;
            model.Initialize(nullptr, nullptr, dtm, "invoke", "prog");
            // The test's own pointer holds one reference and the model one for each interface it
            // found: 3 in total with both, 2 with one, 1 with neither.
            const int held = (c.missingData ? 0 : 1) + (c.missingServices ? 0 : 1);
            // The caller's reference given to Initialize is gone again.
            EXPECT_EQ(dtm->RefCountForTest(), 1u + held);

            EXPECT_EQ(bool(model.GetDtmUiData()), !c.missingData);
            // Fatal on a mismatch, because the call below goes through this pointer.
            ASSERT_EQ(bool(model.GetDtmUiServices()), !c.missingServices);
            if (!c.missingServices) {
                model.GetDtmUiServices()->CloseUI("invoke");
                EXPECT_EQ(dtm->CallNames(), QStringList{"IDtmUiServices.CloseUI"});
            }

            model.ReleaseDtm();
            EXPECT_FALSE(model.GetDtmUiData());
            EXPECT_FALSE(model.GetDtmUiServices());
            EXPECT_EQ(dtm->RefCountForTest(), 1u);

            // A model can be initialised again after ReleaseDtm; this time its destructor has to
            // do the releasing.
            model.Initialize(nullptr, nullptr, dtm, "invoke", "prog");
        }
        // Destruction releases what a second Initialize took.
        EXPECT_EQ(dtm->RefCountForTest(), 1u);
    }
}

TEST(EditModelBase, InitializeRaisesAFailingQuery) {
    struct Case {
        const char* name;
        IID failing;
        HRESULT error;
        bool dataKept;
    };
    // The data interface is queried first. If that fails, neither is kept; if the services query
    // fails, the data interface already obtained stays with the model until it is destroyed.
    const Case cases[] = {
        {"IDtmUiData", IDtmUiData::Iid(), E_FAIL, false},
        {"IDtmUiServices", IDtmUiServices::Iid(), E_UNEXPECTED, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<FakeDtm> dtm = FakeDtm::Create();
        dtm->SetQueryError(c.failing, c.error);
        {
            TestEditModel model;
            // Stays empty if nothing is thrown, and then compares unequal to the expected code.
            std::optional<HRESULT> raised;
            try {
                model.Initialize(nullptr, nullptr, dtm, "invoke", "prog");
            } catch (const ComError& error) {
                raised = error.Code();
            }
            EXPECT_EQ(raised, c.error);
            EXPECT_EQ(bool(model.GetDtmUiData()), c.dataKept);
            EXPECT_FALSE(model.GetDtmUiServices());
            // The invoke id is still empty after either failure, so it must not be stored before
            // both queries have succeeded.
            EXPECT_TRUE(model.GetInvokeId().isEmpty());
        }
        // Neither the caller's reference nor a half-finished query leaks.
        EXPECT_EQ(dtm->RefCountForTest(), 1u);
    }
}

TEST(EditModelBase, BaseHandlesNoEventAndNeverVetoesRelease) {
    CTextDataSetEventImpl text(1, 2, "t", "x", true);
    CActionEventImpl action(3);
    CViewRequestEventImpl request(1);
    CComboBoxSetEventImpl combo(1, 2, "t", CChoice(), -1);
    CBitEnumSetEventImpl bits(1, 2, "t", 1u, true);
    CViewActivatedEventImpl activated(1);
    COptionSetEventImpl option(1, 2, "t", CChoice());
    CUIEventBase* events[] = {&text, &action, &request, &combo, &bits, &activated, &option};

    TestEditModel model;
    for (CUIEventBase* event : events) {
        SCOPED_TRACE(event->GetKind());
        // False means not handled, which is not the same as failed: the base must leave the
        // event's failure state alone.
        EXPECT_FALSE(model.ProcessEvent(*event));
        EXPECT_FALSE(event->IsFailed());
    }
    EXPECT_FALSE(model.OnReservedEvent(text));
    EXPECT_TRUE(model.CanRelease());
}

TEST(EditModelBase, ProcessEventReturnsTheDerivedHandlersAnswer) {
    ActionEditModel model;
    CActionEventImpl action(3);
    EXPECT_TRUE(model.ProcessEvent(action));
    // The text set in the handler must reach the caller through the same event object.
    EXPECT_EQ(action.GetFailureText(), "rejected");

    // The model overrides just the action handler, so this event still gets the base's answer.
    CViewActivatedEventImpl activated(1);
    EXPECT_FALSE(model.ProcessEvent(activated));
}

}  // namespace
}  // namespace tavrik
