// The DTM link as the frame and the DTM see it: when Init registers, what the DTM
// information document reaches, how updates are routed, and when the link lets go.
#include "tavrik/host/fdt_activex_impl.h"

#include "tests/host/fdt_link_fixture.h"
#include "tests/support/fake_dtm.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace tavrik::testing {
namespace {

// Holds the marker text that Init looks for in the function call. Without that exact text Init
// answers VARIANT_FALSE and asks the DTM nothing, so tests that need a started UI pass this
// string.
const QString kCall =
    QStringLiteral("<FunctionCall xmlns=\"x-schema:DTMFunctionCallSchema.xml\" id=\"1\"/>");
const QString kInvokeId = QStringLiteral("invoke-7");
// The name is a text key, not display text: the fixture maps DEVICE_NAME to "Demo adapter", so
// seeing that text on the first line proves the key was looked up through the DTM. The other
// attributes each feed a different receiver: second line, status panes, user level and private
// dialog flag.
const QString kInfo = QStringLiteral(
    "<DTMInfo name=\"DEVICE_NAME\" deviceDescription=\"CANopen adapter\" state=\"Online\" "
    "dataSetState=\"validModified\" userLevel=\"maintenance\" isPrivateDialogEnabled=\"1\"/>");

// An identity that answers its own IUnknown query with a configured code.
class OddIdentity final : public IUnknown {
public:
    // The answer is returned for whatever interface is asked, so one class covers both a hard
    // failure and a plain "not supported".
    explicit OddIdentity(HRESULT answer) : m_answer(answer) {}
    // The out pointer is cleared before the code is returned, as COM requires of a failing query;
    // a caller that looks at it anyway sees null.
    HRESULT QueryInterface(const IID&, void** object) override {
        *object = nullptr;
        return m_answer;
    }
    // The counts are constants because the tests create these objects on the stack. Release must
    // not delete, and it does not report a last reference.
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }

private:
    HRESULT m_answer;
};

// Gives each test a link whose dialog is already initialised but on which Init has not been
// called. Members are built before the constructor body runs, so the DTM's information and texts
// are in place by the time a test calls Init. Many tests build a fresh LinkHarness per case
// instead, because state left by one Init would blur the next case.
class DtmLinkTest : public ::testing::Test {
protected:
    DtmLinkTest() {
        dtm->dtmInformation = kInfo;
        dtm->texts.insert(QStringLiteral("DEVICE_NAME"), QStringLiteral("Demo adapter"));
        harness.link->OnInitDialog();
    }

    // Presets result to VARIANT_TRUE, so a VARIANT_FALSE seen afterwards was written by the link
    // and is not a leftover.
    HRESULT Init(const QString& functionCall = kCall) {
        result = VARIANT_TRUE;  // must be overwritten
        return Link().Init(kInvokeId, functionCall, dtm.Get(), &result);
    }

    TestLink& Link() { return *harness.link; }
    RecordingEditModel& Model() { return harness.model; }
    // Finds a label by object name inside the identification area. A missing window or label gives
    // a marker such as "<no item 108>" rather than an empty string, so a lost label cannot pass
    // for one that is merely blank.
    QString Line(const char* itemId) {
        QWidget* area = Link().GetIdentificationArea().GetWindow();
        auto* label = area ? area->findChild<QLabel*>(QLatin1String(itemId)) : nullptr;
        return label ? label->text() : QStringLiteral("<no item %1>").arg(itemId);
    }
    QString FirstLine() { return Line("108"); }
    QString SecondLine() { return Line("110"); }

    LinkHarness harness;
    // Holds the one reference the tests own. A RefCountForTest of 1 therefore means that nobody
    // else keeps the DTM.
    ComPtr<FakeDtm> dtm = FakeDtm::Create();
    VARIANT_BOOL result = VARIANT_FALSE;
};

// Covers the conditions under which Init does nothing at all: no DTM, or a function call without
// the marker. This is not an error for the caller, hence S_OK with VARIANT_FALSE. Even the invoke
// id must not be stored.
TEST_F(DtmLinkTest, InitStaysInertWithoutDtmOrMarker) {
    struct Case {
        const char* name;
        bool withDtm;
        QString functionCall;
    };
    // The third case differs from the marker only in capitals, which pins the search as
    // case-sensitive.
    const Case cases[] = {
        {"no DTM", false, kCall},
        {"no marker", true, QStringLiteral("<FunctionCall/>")},
        {"marker in another letter case", true,
         QStringLiteral("<FunctionCall xmlns=\"x-schema:dtmfunctioncallschema.xml\"/>")},
        {"empty function call", true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkHarness fresh;
        fresh.link->OnInitDialog();
        // Starts at VARIANT_TRUE so that the expected VARIANT_FALSE has to be written by Init.
        VARIANT_BOOL answer = VARIANT_TRUE;
        EXPECT_EQ(
            fresh.link->Init(kInvokeId, c.functionCall, c.withDtm ? dtm.Get() : nullptr, &answer),
            S_OK);
        EXPECT_EQ(answer, VARIANT_FALSE);
        EXPECT_TRUE(dtm->Calls().empty()) << dtm->CallNames().join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(fresh.model.log.isEmpty());
        EXPECT_TRUE(fresh.link->GetInvokeId().isEmpty());
        EXPECT_FALSE(fresh.link->GetDtm());
    }
    // All cases share the fixture's DTM, so this single check after the loop catches a reference
    // leaked by any of them.
    EXPECT_EQ(dtm->RefCountForTest(), 1u);
}

// The marker is searched for as plain text. A comment, an unrelated attribute or text that is not
// XML will do, so replacing the search with an XML parse of the namespace would break these
// callers.
TEST_F(DtmLinkTest, MarkerIsFoundAnywhereInTheText) {
    const QString calls[] = {
        QStringLiteral("<FunctionCall><!-- x-schema:DTMFunctionCallSchema.xml --></FunctionCall>"),
        QStringLiteral("<FunctionCall note=\"see x-schema:DTMFunctionCallSchema.xml\"/>"),
        QStringLiteral("not XML at all: x-schema:DTMFunctionCallSchema.xml"),
    };
    for (const QString& call : calls) {
        SCOPED_TRACE(call.toStdString());
        LinkHarness fresh;
        fresh.link->OnInitDialog();
        ComPtr<FakeDtm> freshDtm = FakeDtm::Create();
        VARIANT_BOOL answer = VARIANT_FALSE;
        EXPECT_EQ(fresh.link->Init(kInvokeId, call, freshDtm.Get(), &answer), S_OK);
        EXPECT_EQ(answer, VARIANT_TRUE);
        // The text is kept exactly as it came in, including the case that is not XML.
        EXPECT_EQ(fresh.link->GetFunctionCall(), call);
    }
}

TEST_F(DtmLinkTest, RegistersThroughRegistrationInterfaceWithControlFace) {
    ASSERT_EQ(Init(), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);

    // CallsOf takes a bare operation name, which matches on whichever interface it was called, or
    // a qualified one such as "IDtmUiData.GetText", as used further down.
    const auto registrations = dtm->CallsOf(QStringLiteral("RegisterUI"));
    ASSERT_EQ(registrations.size(), 1u);
    EXPECT_EQ(registrations[0].interfaceName, QStringLiteral("IDtmUiRegistration"));
    EXPECT_EQ(registrations[0].args.value(QStringLiteral("progId")).toString(),
              QStringLiteral("Tavrik.UICtrl"));
    EXPECT_EQ(registrations[0].args.value(QStringLiteral("invokeId")).toString(), kInvokeId);
    EXPECT_EQ(registrations[0].args.value(QStringLiteral("flag")), QVariant(true));
    // The harness control is first cast to IDtmActiveXControl and only then to void. An object
    // with several bases can have a different address for each, so this checks that the DTM got
    // that face and not another pointer to the same object.
    EXPECT_EQ(static_cast<void*>(dtm->RegisteredControl()),
              static_cast<void*>(static_cast<IDtmActiveXControl*>(&harness.control)));
    // Registration comes before anything else the DTM is asked.
    EXPECT_EQ(dtm->CallNames().value(0), QStringLiteral("IDtmUiRegistration.RegisterUI"));
    // The text source is the registration's data interface.
    EXPECT_EQ(FirstLine(), QStringLiteral("Demo adapter"));
    EXPECT_FALSE(dtm->CallsOf(QStringLiteral("IDtmUiData.GetText")).empty());
    EXPECT_TRUE(dtm->CallsOf(QStringLiteral("IDtmUiServices.GetText")).empty());
}

// Separates two answers. Init's out value says whether the registration call went through, while
// IsAccessGranted says what the DTM replied. A refusal still gives VARIANT_TRUE and still creates
// the views.
TEST_F(DtmLinkTest, RegistrationAnswerDecidesAccessOnly) {
    struct Case {
        const char* name;
        bool answer;
        FakeDtm::Behavior behavior;
        bool granted;
    };
    // In the last case registerAnswer is true but the behaviour is AnswerFalse; access is still
    // denied, so the reply value alone does not grant it.
    const Case cases[] = {
        {"granted", true, FakeDtm::Behavior::Normal, true},
        {"refused", false, FakeDtm::Behavior::Normal, false},
        {"answered false", true, FakeDtm::Behavior::AnswerFalse, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkHarness fresh;
        fresh.link->OnInitDialog();
        ComPtr<FakeDtm> freshDtm = FakeDtm::Create();
        freshDtm->registerAnswer = c.answer;
        freshDtm->SetBehavior(QStringLiteral("RegisterUI"), c.behavior);
        VARIANT_BOOL answer = VARIANT_FALSE;
        EXPECT_EQ(fresh.link->Init(kInvokeId, kCall, freshDtm.Get(), &answer), S_OK);
        EXPECT_EQ(answer, VARIANT_TRUE);
        EXPECT_EQ(fresh.link->IsAccessGranted(), c.granted);
        // The link and its controller each report the access state, so both have to agree.
        EXPECT_EQ(fresh.link->GetController().IsAccessGranted(), c.granted);
        EXPECT_TRUE(fresh.model.Operations().contains(QStringLiteral("CreateViews")));
    }
}

// Only IDtmUiRegistration is hidden, and IDtmUiData is still on offer. Texts nevertheless come
// through IDtmUiServices, which shows that the text source follows the interface used to register.
TEST_F(DtmLinkTest, FallsBackToServicesForRegistrationAndTexts) {
    dtm->SetMissing(IDtmUiRegistration::Iid());
    ASSERT_EQ(Init(), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(dtm->CallNames().value(0), QStringLiteral("IDtmUiServices.RegisterUI"));
    EXPECT_EQ(FirstLine(), QStringLiteral("Demo adapter"));
    EXPECT_FALSE(dtm->CallsOf(QStringLiteral("IDtmUiServices.GetText")).empty());
}

// Without a way to register, or without the control's face, the UI still starts and the
// areas show what the DTM information says.
TEST_F(DtmLinkTest, UnregisteredLinkStillStartsTheUi) {
    struct Case {
        const char* name;
        bool registrationInterfaces;
        bool controlFace;
    };
    // The first case hides both interfaces, because either one alone would be enough to register.
    // The second leaves them in place but gives the link no control face to hand over, so
    // RegisterUI is not even tried.
    const Case cases[] = {
        {"neither registration interface", false, true},
        {"control without its face", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkHarness fresh;
        fresh.control.offersControlFace = c.controlFace;
        fresh.link->OnInitDialog();
        ComPtr<FakeDtm> freshDtm = FakeDtm::Create();
        freshDtm->dtmInformation = kInfo;
        if (!c.registrationInterfaces) {
            freshDtm->SetMissing(IDtmUiRegistration::Iid());
            freshDtm->SetMissing(IDtmUiServices::Iid());
        }
        VARIANT_BOOL answer = VARIANT_TRUE;
        EXPECT_EQ(fresh.link->Init(kInvokeId, kCall, freshDtm.Get(), &answer), S_OK);
        EXPECT_EQ(answer, VARIANT_FALSE);
        EXPECT_TRUE(freshDtm->CallsOf(QStringLiteral("RegisterUI")).empty());
        EXPECT_FALSE(fresh.link->IsAccessGranted());
        // The controller gets its text provider and program id whether or not registration took
        // place.
        EXPECT_EQ(fresh.link->GetController().GetTextResource(), &fresh.link->GetTextProvider());
        EXPECT_EQ(fresh.link->GetController().GetProgId(), QStringLiteral("Tavrik.UICtrl"));
        // Operations lists bare names, while the log also carries arguments. SetUserLevel stands
        // first because the DTM information is read before the model is initialised.
        EXPECT_EQ(fresh.model.Operations(),
                  QStringList({"SetUserLevel", "Initialize", "SetFunctionCall", "CreateViews"}));
        EXPECT_EQ(fresh.link->GetController().GetUserLevel(), QStringLiteral("maintenance"));
    }
}

// A RegisterUI that returns an error or throws counts as not registered. The exception must not
// leave Init, and the error code is not passed on: the caller sees S_OK with VARIANT_FALSE and the
// views are still created.
TEST_F(DtmLinkTest, FailingRegistrationCallIsNoRegistration) {
    for (FakeDtm::Behavior behavior : {FakeDtm::Behavior::Fail, FakeDtm::Behavior::Throw}) {
        SCOPED_TRACE(static_cast<int>(behavior));
        LinkHarness fresh;
        fresh.link->OnInitDialog();
        ComPtr<FakeDtm> freshDtm = FakeDtm::Create();
        freshDtm->SetBehavior(QStringLiteral("RegisterUI"), behavior, E_UNEXPECTED);
        VARIANT_BOOL answer = VARIANT_TRUE;
        EXPECT_EQ(fresh.link->Init(kInvokeId, kCall, freshDtm.Get(), &answer), S_OK);
        EXPECT_EQ(answer, VARIANT_FALSE);
        EXPECT_FALSE(fresh.link->IsAccessGranted());
        EXPECT_TRUE(fresh.model.Operations().contains(QStringLiteral("CreateViews")));
    }
}

// Init asks the given object for its IUnknown before anything else. A failure other than
// E_NOINTERFACE is returned unchanged, and neither the link nor the model has been touched by
// then.
TEST_F(DtmLinkTest, IdentityQueryFailureEndsInitWithItsCode) {
    OddIdentity broken(E_UNEXPECTED);
    EXPECT_EQ(Link().Init(kInvokeId, kCall, &broken, &result), E_UNEXPECTED);
    EXPECT_EQ(result, VARIANT_FALSE);
    EXPECT_FALSE(Link().GetDtm());
    EXPECT_TRUE(Model().log.isEmpty());
}

// E_NOINTERFACE is the one identity answer shown here that lets Init go on. Unlike a null DTM,
// which leaves everything inert, the invoke id is stored and the UI starts. SetUserLevel is absent
// from the list because there is no DTM to supply information.
TEST_F(DtmLinkTest, IdentityNotSupportedStartsWithoutDtm) {
    OddIdentity faceless(E_NOINTERFACE);
    EXPECT_EQ(Link().Init(kInvokeId, kCall, &faceless, &result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    EXPECT_FALSE(Link().GetDtm());
    EXPECT_EQ(Model().Operations(), QStringList({"Initialize", "SetFunctionCall", "CreateViews"}));
    EXPECT_FALSE(Model().initializedWith);
    EXPECT_EQ(Link().GetInvokeId(), kInvokeId);
}

TEST_F(DtmLinkTest, StartUiInitialisesAndAttachesTheModelInOrder) {
    ASSERT_EQ(Init(), S_OK);
    // Each entry is the operation followed by its arguments, separated by colons, so this checks
    // the order and the values handed over together.
    EXPECT_EQ(Model().log,
              QStringList({"SetUserLevel:maintenance",
                           QStringLiteral("Initialize:%1:Tavrik.UICtrl").arg(kInvokeId),
                           "SetFunctionCall", "CreateViews"}));
    EXPECT_EQ(Model().GetFunctionCall(), kCall);
    // The model receives the DTM's IUnknown, which is the pointer COM uses to compare object
    // identity.
    EXPECT_EQ(Model().initializedWith.Get(), static_cast<IUnknown*>(dtm.Get()));
    EXPECT_EQ(Model().GetController(), &Link().GetController());
    EXPECT_EQ(Model().GetTextProvider(), &Link().GetTextProvider());

    // An unknown view is requested from the attached model.
    Model().log.clear();
    // Shows that the controller is really connected to the model. The release test makes the same
    // call after letting go and expects silence.
    Link().GetController().ActivateView(77);
    EXPECT_TRUE(Model().Operations().contains(QStringLiteral("ProcessEvent")));
}

TEST_F(DtmLinkTest, DtmInformationReachesAreasControllerAndModel) {
    ASSERT_EQ(Init(), S_OK);
    EXPECT_EQ(FirstLine(), QStringLiteral("Demo adapter"));
    EXPECT_EQ(SecondLine(), QStringLiteral("CANopen adapter"));
    EXPECT_EQ(Link().GetController().GetUserLevel(), QStringLiteral("maintenance"));
    EXPECT_EQ(Model().GetUserLevel(), QStringLiteral("maintenance"));
    EXPECT_TRUE(Link().GetController().IsPrivateDialogEnabled());

    // The states went through the status area's mapping: an unknown text shows otherwise.
    LinkHarness other;
    // A second link, fed with unknown state texts, serves as the reference. Pane 0 follows the
    // connection state and pane 3 the data set state. Comparing against it avoids writing icon ids
    // into the test.
    other.link->OnInitDialog();
    other.link->GetStatusArea().SetConnectionStateText(QStringLiteral("?"));
    other.link->GetStatusArea().SetDataSetStateText(QStringLiteral("?"));
    EXPECT_NE(Link().GetStatusArea().GetPaneIconId(0),
              other.link->GetStatusArea().GetPaneIconId(0));
    EXPECT_NE(Link().GetStatusArea().GetPaneIconId(3),
              other.link->GetStatusArea().GetPaneIconId(3));
}

TEST_F(DtmLinkTest, OnlyTheTextOneEnablesThePrivateDialog) {
    struct Case {
        const char* attribute;
        bool enabled;
    };
    // Each attribute begins with a space because it is spliced straight after name="n"; the empty
    // one leaves the attribute out, which counts as disabled. The "1 " case shows that the value
    // is compared without trimming.
    const Case cases[] = {
        {"", false},
        {" isPrivateDialogEnabled=\"1\"", true},
        {" isPrivateDialogEnabled=\"true\"", false},
        {" isPrivateDialogEnabled=\"0\"", false},
        {" isPrivateDialogEnabled=\"1 \"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        LinkHarness fresh;
        fresh.link->OnInitDialog();
        // Starts from the opposite, so that each case shows it was really written.
        fresh.link->GetController().SetPrivateDialogEnabled(!c.enabled);
        ComPtr<FakeDtm> freshDtm = FakeDtm::Create();
        freshDtm->dtmInformation = QStringLiteral("<DTMInfo name=\"n\"%1/>").arg(c.attribute);
        VARIANT_BOOL answer = VARIANT_FALSE;
        ASSERT_EQ(fresh.link->Init(kInvokeId, kCall, freshDtm.Get(), &answer), S_OK);
        EXPECT_EQ(fresh.link->GetController().IsPrivateDialogEnabled(), c.enabled);
    }
}

// An empty description is treated as nothing to show and does not blank the line. The name here
// has no entry in the DTM's texts, so it appears as written.
TEST_F(DtmLinkTest, EmptyDescriptionKeepsTheSecondLine) {
    Link().GetIdentificationArea().SetSecondLine(QStringLiteral("earlier"));
    dtm->dtmInformation = QStringLiteral("<DTMInfo name=\"plain name\" deviceDescription=\"\"/>");
    ASSERT_EQ(Init(), S_OK);
    EXPECT_EQ(FirstLine(), QStringLiteral("plain name"));
    EXPECT_EQ(SecondLine(), QStringLiteral("earlier"));
}

// Information that cannot be had or read hands nothing on, and Init still succeeds.
TEST_F(DtmLinkTest, UnreadableInformationHandsNothingOn) {
    struct Case {
        const char* name;
        QString information;
        const char* failingOperation;
    };
    // The first document breaks off after a readable name and user level. Neither may be applied,
    // so a reader that hands on attributes before it has seen the whole document would fail here.
    const Case cases[] = {
        {"not well-formed", QStringLiteral("<DTMInfo name=\"x\" userLevel=\"observer\""), nullptr},
        {"empty", QString(), nullptr},
        {"fetch fails", kInfo, "GetDtmInformation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkHarness fresh;
        fresh.link->OnInitDialog();
        ComPtr<FakeDtm> freshDtm = FakeDtm::Create();
        freshDtm->dtmInformation = c.information;
        if (c.failingOperation)
            freshDtm->SetBehavior(QLatin1String(c.failingOperation), FakeDtm::Behavior::Fail);
        // Read before Init, so the later comparison proves that the pane was left alone, whatever
        // icon it starts with.
        const unsigned int connectionIcon = fresh.link->GetStatusArea().GetPaneIconId(0);
        VARIANT_BOOL answer = VARIANT_FALSE;
        EXPECT_EQ(fresh.link->Init(kInvokeId, kCall, freshDtm.Get(), &answer), S_OK);
        // Registration does not depend on the information, so it still counts as successful.
        EXPECT_EQ(answer, VARIANT_TRUE);

        auto* firstLine = fresh.link->GetIdentificationArea().GetWindow()->findChild<QLabel*>(
            QStringLiteral("108"));
        ASSERT_TRUE(firstLine);
        EXPECT_TRUE(firstLine->text().isEmpty());
        EXPECT_EQ(fresh.link->GetStatusArea().GetPaneIconId(0), connectionIcon);
        EXPECT_TRUE(fresh.link->GetController().GetUserLevel().isEmpty());
        EXPECT_FALSE(fresh.link->GetController().IsPrivateDialogEnabled());
        EXPECT_FALSE(fresh.model.Operations().contains(QStringLiteral("SetUserLevel")));
        EXPECT_TRUE(fresh.model.Operations().contains(QStringLiteral("CreateViews")));
    }
}

// Hiding IDtmUiData moves the fetch to IDtmUiServices. The bare operation name matches both
// interfaces, so a size of 1 also rules out asking the second one after the first has answered.
TEST_F(DtmLinkTest, InformationComesFromDataElseServices) {
    struct Case {
        const char* name;
        bool dataMissing;
        const char* expectedCall;
    };
    const Case cases[] = {
        {"data interface", false, "IDtmUiData.GetDtmInformation"},
        {"services interface", true, "IDtmUiServices.GetDtmInformation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkHarness fresh;
        fresh.link->OnInitDialog();
        ComPtr<FakeDtm> freshDtm = FakeDtm::Create();
        freshDtm->dtmInformation = kInfo;
        if (c.dataMissing) freshDtm->SetMissing(IDtmUiData::Iid());
        VARIANT_BOOL answer = VARIANT_FALSE;
        ASSERT_EQ(fresh.link->Init(kInvokeId, kCall, freshDtm.Get(), &answer), S_OK);
        const auto fetches = freshDtm->CallsOf(QStringLiteral("GetDtmInformation"));
        ASSERT_EQ(fetches.size(), 1u);
        EXPECT_EQ(fetches[0].interfaceName + QLatin1Char('.') + fetches[0].operation,
                  QLatin1String(c.expectedCall));
        EXPECT_EQ(fresh.link->GetController().GetUserLevel(), QStringLiteral("maintenance"));
    }
}

// Whatever the variant holds, the model gets text: kind 5 with the integer 42 is logged as
// "UpdateUI:5:42", and an empty variant arrives as an empty string.
TEST_F(DtmLinkTest, UpdatesAreDispatchedAsText) {
    ASSERT_EQ(Init(), S_OK);
    Model().log.clear();

    struct Case {
        std::int32_t kind;
        Variant data;
        QString received;
    };
    // Kind 1 carries a DTM information document. It is forwarded to the model like the others, but
    // it is also read by the link, which the check after the loop relies on.
    const Case cases[] = {
        {21, Variant(QStringLiteral("Second line")), QStringLiteral("Second line")},
        {5, Variant(std::int32_t{42}), QStringLiteral("42")},
        {7, Variant(), QString()},
        {1, Variant(QStringLiteral("<DTMInfo userLevel=\"observer\"/>")),
         QStringLiteral("<DTMInfo userLevel=\"observer\"/>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Model().log.clear();
        EXPECT_EQ(Link().UpdateUI(c.kind, c.data), S_OK);
        // The whole log is compared, so each update must cause exactly one model call. For kind 1
        // this means the new user level reaches the controller without a separate SetUserLevel on
        // the model.
        EXPECT_EQ(Model().log,
                  QStringList(QStringLiteral("UpdateUI:%1:%2").arg(c.kind).arg(c.received)));
    }
    EXPECT_EQ(Link().GetController().GetUserLevel(), QStringLiteral("observer"));
}

// Unreadable information is tolerated during Init but answered with E_FAIL in an update. The
// document is read before the model is told, so the model sees nothing and the earlier user level
// stays.
TEST_F(DtmLinkTest, UpdateThatCannotBeReadAnswersFailure) {
    ASSERT_EQ(Init(), S_OK);
    Model().log.clear();
    EXPECT_EQ(Link().UpdateUI(1, Variant(QStringLiteral("<DTMInfo"))), E_FAIL);
    EXPECT_TRUE(Model().log.isEmpty());
    EXPECT_EQ(Link().GetController().GetUserLevel(), QStringLiteral("maintenance"));
    // The link keeps working.
    EXPECT_EQ(Link().UpdateUI(21, Variant(QStringLiteral("x"))), S_OK);
}

// A veto is a normal answer, S_OK with VARIANT_FALSE. The model must be asked before anything is
// let go, because after a refusal the link has to go on working with its DTM and model.
TEST_F(DtmLinkTest, VetoedReleaseChangesNothing) {
    ASSERT_EQ(Init(), S_OK);
    // Drops the calls made by Init, so the empty list checked below speaks only of the release.
    dtm->ClearCalls();
    Model().log.clear();
    Model().canRelease = false;

    result = VARIANT_TRUE;
    EXPECT_EQ(Link().PrepareToRelease(&result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    EXPECT_EQ(Model().log, QStringList(QStringLiteral("CanRelease")));
    EXPECT_TRUE(dtm->Calls().empty());
    EXPECT_TRUE(Link().GetDtm());
    EXPECT_EQ(Link().GetEditModel(), &Model());
}

// The link has to unregister through the interface it registered with and hand back the invoke id
// and the access it was given. Failing or throwing at that point must not stop the release, since
// the frame is closing the UI anyway.
TEST_F(DtmLinkTest, ReleaseUnregistersLastAndLetsGoOfTheDtm) {
    struct Case {
        const char* name;
        bool registrationMissing;
        bool granted;
        FakeDtm::Behavior unregister;
        const char* unregisterCall;
    };
    const Case cases[] = {
        {"registration, granted", false, true, FakeDtm::Behavior::Normal,
         "IDtmUiRegistration.UnregisterUI"},
        {"registration, refused", false, false, FakeDtm::Behavior::Normal,
         "IDtmUiRegistration.UnregisterUI"},
        {"services", true, true, FakeDtm::Behavior::Normal, "IDtmUiServices.UnregisterUI"},
        {"unregistration fails", false, true, FakeDtm::Behavior::Fail,
         "IDtmUiRegistration.UnregisterUI"},
        {"unregistration throws", false, true, FakeDtm::Behavior::Throw,
         "IDtmUiRegistration.UnregisterUI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkHarness fresh;
        fresh.link->OnInitDialog();
        ComPtr<FakeDtm> freshDtm = FakeDtm::Create();
        freshDtm->dtmInformation = kInfo;
        freshDtm->registerAnswer = c.granted;
        // Has to come before Init, which is when the link chooses its registration interface.
        if (c.registrationMissing) freshDtm->SetMissing(IDtmUiRegistration::Iid());
        freshDtm->SetBehavior(QStringLiteral("UnregisterUI"), c.unregister);
        VARIANT_BOOL answer = VARIANT_FALSE;
        ASSERT_EQ(fresh.link->Init(kInvokeId, kCall, freshDtm.Get(), &answer), S_OK);
        fresh.model.log.clear();

        EXPECT_EQ(fresh.link->PrepareToRelease(&answer), S_OK);
        EXPECT_EQ(answer, VARIANT_TRUE);
        EXPECT_EQ(fresh.model.Operations(), QStringList({"CanRelease", "ReleaseDtm"}));

        // The DTM's calls were not cleared after Init, so the count of one covers the link's whole
        // life. Being last matters because the DTM must not be asked for anything once it has been
        // told the UI is gone.
        const QStringList calls = freshDtm->CallNames();
        EXPECT_EQ(calls.count(QLatin1String(c.unregisterCall)), 1);
        EXPECT_EQ(calls.last(), QLatin1String(c.unregisterCall));
        const auto unregistration = freshDtm->CallsOf(QStringLiteral("UnregisterUI"));
        ASSERT_EQ(unregistration.size(), 1u);
        EXPECT_EQ(unregistration[0].args.value(QStringLiteral("invokeId")).toString(), kInvokeId);
        EXPECT_EQ(unregistration[0].args.value(QStringLiteral("accessGranted")),
                  QVariant(c.granted));

        // Nobody in the link holds the DTM any more, the text provider included.
        EXPECT_FALSE(fresh.link->GetDtm());
        EXPECT_EQ(fresh.link->GetEditModel(), nullptr);
        fresh.model.log.clear();
        // The same unknown view id makes an attached model log ProcessEvent; an empty log shows
        // that the controller no longer reaches it.
        fresh.link->GetController().ActivateView(77);
        EXPECT_TRUE(fresh.model.log.isEmpty());
        // Only freshDtm is left. The link is still alive here, so a reference it kept would show
        // up instead of being hidden by its destruction.
        EXPECT_EQ(freshDtm->RefCountForTest(), 1u);
    }
}

// The model is still asked for its consent, but ReleaseDtm is left out because Init never gave it
// a DTM.
TEST_F(DtmLinkTest, ReleaseWithoutInitCallsNothingOnTheDtm) {
    result = VARIANT_FALSE;
    EXPECT_EQ(Link().PrepareToRelease(&result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(Model().Operations(), QStringList({"CanRelease"}));
    EXPECT_TRUE(dtm->Calls().empty());
}

TEST_F(DtmLinkTest, WholeLifeKeepsTheDtmCallOrder) {
    ASSERT_EQ(Init(), S_OK);
    ASSERT_EQ(Link().UpdateUI(21, Variant(QStringLiteral("line"))), S_OK);
    ASSERT_EQ(Link().PrepareToRelease(&result), S_OK);
    const QStringList calls = dtm->CallNames();
    // Makes sure that at least one other call lies between registration and unregistration, and
    // guards first and last, which must not be used on an empty list.
    ASSERT_GE(calls.size(), 3);
    EXPECT_EQ(calls.first(), QStringLiteral("IDtmUiRegistration.RegisterUI"));
    EXPECT_EQ(calls.last(), QStringLiteral("IDtmUiRegistration.UnregisterUI"));
    EXPECT_EQ(calls.count(QStringLiteral("IDtmUiRegistration.RegisterUI")), 1);
    EXPECT_EQ(calls.count(QStringLiteral("IDtmUiRegistration.UnregisterUI")), 1);
    // The control face the DTM was given has been let go of by the link itself.
    EXPECT_EQ(harness.control.RefCountForTest(), 0u);
}

// The out pointer is checked before any work is done: the other Init arguments are valid, and
// still the DTM is not called.
TEST_F(DtmLinkTest, MissingOutPointersAreRefused) {
    EXPECT_EQ(Link().Init(kInvokeId, kCall, dtm.Get(), nullptr), E_POINTER);
    EXPECT_EQ(Link().PrepareToRelease(nullptr), E_POINTER);
    EXPECT_TRUE(dtm->Calls().empty());
}

}  // namespace
}  // namespace tavrik::testing
