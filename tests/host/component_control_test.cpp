/*
 * Drives the export component's control through the doors a host uses: the class object, in-place
 * activation, the FDT calls, the update call and the registration. A control comes from
 * DllGetClassObject and CreateInstance, is queried for the interface a step needs, and is
 * inspected through AsControl, which reaches the link and the edit model behind the interfaces.
 * FakeDtm plays the device side: it records the calls it receives, and its reference count tells
 * whether a control let go of it. The module's object count is shared by the whole process, so
 * tests compare it with a value taken at their start or need it to be zero, and a control leaked
 * by one test can fail another. The registration tests work on a registry file of their own.
 */
#include "export/tavrik_module.h"
#include "export/ui_ctrl.h"
#include "tavrik/host/component_control.h"
#include "tavrik/host/component_module.h"
#include "export/edit_model.h"

#include "tavrik/common/registry_store.h"
#include "tavrik/controller/keyboard_navigation.h"
#include "tavrik/host/class_factory.h"
#include "tavrik/host/component_interfaces.h"
#include "tavrik/host/registration.h"
#include "tavrik/resources/dialog_template.h"
#include "tests/common/qstring_printer.h"
#include "tests/support/fake_dtm.h"
#include "tests/support/scoped_registry_file.h"
#include "tavrik/views/application_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace tavrik {
namespace {

using testing::FakeDtm;

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The marker Init looks for: with a bare <FDT/> the link stays inert, with this text it registers
// with the DTM.
const QString kFunctionCall =
    S("<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' "
      "xmlns:f='x-schema:DTMFunctionsSchema.xml' f:functionId='5'/>");

// A control as a host gets it: through the library's class object.
ComPtr<IUnknown> CreateControl() {
    ComPtr<IClassFactory> factory;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot stand
    // in a function that returns one. That is also why the factory is checked by hand before it is
    // used.
    EXPECT_EQ(
        DllGetClassObject(ClsidUICtrl(), IClassFactory::Iid(), factory.ReleaseAndGetVoidAddress()),
        S_OK);
    ComPtr<IUnknown> control;
    if (!factory) return control;
    // The null first argument asks for a control that is not aggregated; the class object refuses
    // any outer object.
    EXPECT_EQ(factory->CreateInstance(nullptr, IUnknown::Iid(), control.ReleaseAndGetVoidAddress()),
              S_OK);
    // The class object is let go at the return. It counts as an object of the module too, so a
    // test that compares counts sees the control alone.
    return control;
}

// Returns the interface together with the reference the query took, so a temporary such as
// Query<IUpdateUI>(p)->UpdateUI(...) keeps the object alive to the end of the statement. A refusal
// counts as a test failure, so this is for interfaces the object must have; expected refusals are
// tested with QueryInterface itself.
template <class Q>
ComPtr<Q> Query(IUnknown* from) {
    ComPtr<Q> out;
    EXPECT_EQ(QueryInterface<Q>(from, &out), S_OK);
    return out;
}

// The object behind the identity; the tests link the component, so they may look inside.
CComponentControl* AsControl(IUnknown* identity) {
    // The identity is the IUnknown inside IComponentControl, so the first cast steps to that base
    // and the second down to the class. Only a pointer obtained for IUnknown may be passed: with
    // the IUnknown of another face the casts would compute a wrong address. The result holds no
    // reference and is good only while the caller keeps the identity.
    return static_cast<CComponentControl*>(static_cast<IComponentControl*>(identity));
}

// Activates the control in the parent and links it to the DTM, as a host opens the dialog.
QPointer<QWidget> OpenDialog(IUnknown* identity, QWidget* parent, FakeDtm* dtm) {
    // Activation comes before Init, so the frame stands when the link gets its DTM. A failing
    // HRESULT from either step gives an empty pointer, while the result flag is not looked at. The
    // returned QPointer turns null when the window is destroyed, which the release tests depend
    // on.
    QWidget* window = nullptr;
    if (Query<IInPlaceControl>(identity)->InPlaceActivate(parent, &window) != S_OK) return {};
    VARIANT_BOOL result = VARIANT_FALSE;
    if (Query<IDtmActiveXControl>(identity)->Init(S("id-3"), kFunctionCall, dtm, &result) != S_OK)
        return {};
    return window;
}

// Each interface base of the control has an address of its own, so the rows fix which base must
// answer an identifier and not merely that the query succeeds. IDispatch and IUpdateUI share one
// face. COM tells objects apart by their IUnknown pointer, hence the check that every face leads
// back to the same one.
TEST(UICtrlTest, QueriesAnswerTheirFacesInOrderWithOneIdentity) {
    ComPtr<IUnknown> identity = CreateControl();
    ASSERT_TRUE(identity);
    CComponentControl* control = AsControl(identity.Get());
    // The class object makes the export component's own control class.
    CUICtrl* uiCtrl = CUICtrl::FromIdentity(identity.Get());
    ASSERT_EQ(uiCtrl, control);
    struct Case {
        const char* name;
        const IID& iid;
        // The address is adjusted by the static_cast to the base, before the conversion to void*;
        // afterwards no cast could correct it.
        void* face;
    };
    const Case cases[] = {
        {"IUICtrl", IUICtrl::Iid(), static_cast<IUICtrl*>(uiCtrl)},
        // Late binding through the generic dispatch face reaches UpdateUI.
        {"IDispatch", IDispatch::Iid(), static_cast<IUpdateUI*>(control)},
        {"IInPlaceControl", IInPlaceControl::Iid(), static_cast<IInPlaceControl*>(control)},
        {"IUpdateUI", IUpdateUI::Iid(), static_cast<IUpdateUI*>(control)},
        {"IDtmActiveXControl", IDtmActiveXControl::Iid(),
         static_cast<IDtmActiveXControl*>(control)},
        {"IUnknown", IUnknown::Iid(), static_cast<IComponentControl*>(control)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        void* face = nullptr;
        ASSERT_EQ(identity->QueryInterface(c.iid, &face), S_OK);
        EXPECT_EQ(face, c.face);
        // From every face the same identity.
        auto* unknown = static_cast<IUnknown*>(face);
        // Every COM interface begins with the IUnknown methods, so a face of whatever type can be
        // queried and released through this pointer.
        ComPtr<IUnknown> back = Query<IUnknown>(unknown);
        EXPECT_EQ(back.Get(), identity.Get());
        // Gives back the reference that the raw QueryInterface took; the one in `back` goes with
        // its scope.
        unknown->Release();
    }
    // If these two bases shared an address, the comparisons above could not tell which face had
    // answered.
    EXPECT_NE(static_cast<void*>(static_cast<IUpdateUI*>(control)),
              static_cast<void*>(static_cast<IComponentControl*>(control)));

    // Starts as its own address, which is not null, so the check below proves that the refused
    // query wrote null.
    void* none = &none;
    EXPECT_EQ(identity->QueryInterface(IClassFactory::Iid(), &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    // An interface of the DTM's side, which the control must not claim.
    EXPECT_EQ(identity->QueryInterface(IDtmUiServices::Iid(), &none), E_NOINTERFACE);
    EXPECT_EQ(identity->QueryInterface(IidUICtrl(), nullptr), E_POINTER);
}

// Neither Init nor an activation has run here, so the checks see what construction alone sets up.
TEST(UICtrlTest, ConstructionWiresTheLinkToProgIdAndEditModel) {
    ComPtr<IUnknown> identity = CreateControl();
    CComponentControl* control = AsControl(identity.Get());
    EXPECT_EQ(control->GetLink().GetProgId(), S("Tavrik.UICtrl"));
    EXPECT_EQ(control->GetLink().GetEditModel(), &control->GetEditModel());

    QSize extent;
    ASSERT_EQ(Query<IInPlaceControl>(identity.Get())->GetExtent(&extent), S_OK);
    EXPECT_EQ(extent, DialogPixelSize(104));
    // Two empty sizes would compare equal above, so a template that gave no size is caught only
    // here.
    EXPECT_FALSE(extent.isEmpty());
    EXPECT_EQ(Query<IInPlaceControl>(identity.Get())->GetExtent(nullptr), E_POINTER);
}

TEST(UICtrlTest, FdtAndUpdateCallsReachTheLink) {
    ComPtr<IUnknown> identity = CreateControl();
    CComponentControl* control = AsControl(identity.Get());
    ComPtr<IDtmActiveXControl> fdt = Query<IDtmActiveXControl>(identity.Get());
    ComPtr<FakeDtm> dtm = FakeDtm::Create();
    dtm->dtmInformation = S("<DTMInfo tag='T' state='Aborted'/>");

    // Starts as true, so that the false expected below must have been written by Init.
    VARIANT_BOOL result = VARIANT_TRUE;
    // Without the function-call marker the link stays inert.
    ASSERT_EQ(fdt->Init(S("id-1"), S("<FDT/>"), dtm.Get(), &result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    // An inert link is no error: the HRESULT is S_OK, the flag says false, and the DTM has not
    // received a single call.
    EXPECT_TRUE(dtm->Calls().empty());

    // The inert attempt does not use the control up; the same one accepts a proper Init
    // afterwards.
    ASSERT_EQ(fdt->Init(S("id-1"), kFunctionCall, dtm.Get(), &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    const auto registrations = dtm->CallsOf(S("IDtmUiRegistration.RegisterUI"));
    ASSERT_EQ(registrations.size(), 1u);
    EXPECT_EQ(registrations[0].args.value(S("progId")).toString(), S("Tavrik.UICtrl"));
    // Compared with the IDtmActiveXControl face and not with the identity, because the two have
    // different addresses.
    EXPECT_EQ(dtm->RegisteredControl(), fdt.Get());
    EXPECT_EQ(control->GetEditModelAs<CEditModel>().GetInvokeId(), S("id-1"));

    // An update goes link -> controller -> edit model; the dispatch face is the update face.
    ComPtr<IDispatch> dispatch = Query<IDispatch>(identity.Get());
    // The cast is valid because a query for IDispatch answers with the IUpdateUI base, as the
    // table in the first test fixes.
    auto* update = static_cast<IUpdateUI*>(dispatch.Get());
    EXPECT_EQ(update->UpdateUI(1, Variant(S("<DTMInfo state='Online'/>"))), S_OK);
    EXPECT_TRUE(control->GetEditModelAs<CEditModel>().IsDeviceOnline());
    // An empty state takes the online flag back, so an update replaces the former state. This one
    // arrives through the IUpdateUI face.
    EXPECT_EQ(Query<IUpdateUI>(identity.Get())->UpdateUI(1, Variant(S("<DTMInfo state=''/>"))),
              S_OK);
    EXPECT_FALSE(control->GetEditModelAs<CEditModel>().IsDeviceOnline());

    result = VARIANT_FALSE;
    ASSERT_EQ(fdt->PrepareToRelease(&result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(dtm->CallsOf(S("IDtmUiRegistration.UnregisterUI")).size(), 1u);
    EXPECT_FALSE(control->GetLink().GetDtm());
    // The one reference left is the test's own. The control is still alive here, so
    // PrepareToRelease itself, and not the destructor, has to let go of the DTM.
    EXPECT_EQ(dtm->RefCountForTest(), 1u);
}

TEST(UICtrlTest, InPlaceActivationCreatesAndDestroysTheWindow) {
    QWidget parent;
    ComPtr<IUnknown> identity = CreateControl();
    CComponentControl* control = AsControl(identity.Get());
    ComPtr<IInPlaceControl> inPlace = Query<IInPlaceControl>(identity.Get());

    // A refused call must leave no window behind; if it did, the next activation would fail with
    // E_UNEXPECTED.
    EXPECT_EQ(inPlace->InPlaceActivate(&parent, nullptr), E_POINTER);
    QWidget* window = nullptr;
    ASSERT_EQ(inPlace->InPlaceActivate(&parent, &window), S_OK);
    ASSERT_TRUE(window);
    QPointer<QWidget> watched(window);
    EXPECT_EQ(window->parentWidget(), &parent);
    EXPECT_EQ(window->size(), DialogPixelSize(104));
    // The parent is never shown, so isVisible() would be false whatever the control did.
    // isHidden() tells the window's own state.
    EXPECT_FALSE(window->isHidden());
    EXPECT_TRUE(control->GetLink().IsWindowsCreated());
    EXPECT_FALSE(window->findChildren<QWidget*>().isEmpty());

    QWidget* second = nullptr;
    // A control has one window at a time, and a refused second activation leaves the first one
    // standing.
    EXPECT_EQ(inPlace->InPlaceActivate(&parent, &second), E_UNEXPECTED);
    EXPECT_EQ(second, nullptr);

    EXPECT_EQ(inPlace->InPlaceDeactivate(), S_OK);
    // No event loop has run since the call, so the window was destroyed at once and not by
    // deleteLater.
    EXPECT_TRUE(watched.isNull());
    EXPECT_FALSE(control->GetLink().IsWindowsCreated());
    // Deactivating without a window succeeds, so a host need not remember whether it did so
    // already.
    EXPECT_EQ(inPlace->InPlaceDeactivate(), S_OK);

    // Activated again after a deactivation, and after the host destroyed the window itself.
    ASSERT_EQ(inPlace->InPlaceActivate(&parent, &window), S_OK);
    delete window;
    // The control has to notice a window destroyed behind its back; a pointer kept to it would
    // dangle and would block the next activation.
    EXPECT_FALSE(control->IsActive());
    ASSERT_EQ(inPlace->InPlaceActivate(&parent, &window), S_OK);
    EXPECT_TRUE(control->GetLink().IsWindowsCreated());
    EXPECT_EQ(inPlace->InPlaceDeactivate(), S_OK);
}

TEST(UICtrlTest, LastReleaseTearsDownWindowAndLetsGoOfTheDtm) {
    const std::uint32_t objectsBefore = TavrikModule().ObjectCount();
    QWidget parent;
    ComPtr<FakeDtm> dtm = FakeDtm::Create();
    dtm->dtmInformation = S("<DTMInfo tag='T'/>");
    // Declared outside the block so that it can report on the window after the control has gone.
    QPointer<QWidget> window;
    {
        // This holds the only lasting reference; the queried interfaces below are temporaries that
        // go with their statements. The end of the block is therefore the last release.
        ComPtr<IUnknown> identity = CreateControl();
        QWidget* created = nullptr;
        ASSERT_EQ(Query<IInPlaceControl>(identity.Get())->InPlaceActivate(&parent, &created), S_OK);
        window = created;
        VARIANT_BOOL result = VARIANT_FALSE;
        ASSERT_EQ(Query<IDtmActiveXControl>(identity.Get())
                      ->Init(S("id-2"), kFunctionCall, dtm.Get(), &result),
                  S_OK);
        // Without this check and the next, the counts compared after the block might never have
        // risen at all.
        EXPECT_GT(dtm->RefCountForTest(), 1u);
        EXPECT_GT(TavrikModule().ObjectCount(), objectsBefore);
        // Released while active and linked: no deactivation, no PrepareToRelease.
    }
    // The parent is still alive, so the window did not go as its child; the control's teardown
    // destroyed it.
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(parent.findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(dtm->RefCountForTest(), 1u);
    EXPECT_EQ(TavrikModule().ObjectCount(), objectsBefore);
}

// The export dialog hides the navigation tree, which therefore cannot take the focus; it goes
// to the file browse view, never to OK, where a Return would export under the suggested name.
TEST(UICtrlTest, TheDialogOpensWithTheFocusInTheView) {
    QWidget parent;
    parent.resize(800, 600);
    // The parent is shown and exposed first, because Qt does not give a widget in a hidden window
    // the actual focus.
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    ComPtr<FakeDtm> dtm = FakeDtm::Create();
    dtm->dtmInformation = S("<DTMInfo tag='T' state='Aborted'/>");
    ComPtr<IUnknown> identity = CreateControl();
    ASSERT_TRUE(OpenDialog(identity.Get(), &parent, dtm.Get()));
    // Lets posted events be delivered before the focus is read.
    QApplication::processEvents();
    CComponentControl* control = AsControl(identity.Get());
    IApplicationView* view =
        control->GetLink().GetController().GetView(CEditModel::kFileBrowseViewId);
    ASSERT_TRUE(view && view->GetWindow());
    // Asks the parent's window and not QApplication, whose focusWidget() is null while no window
    // of the program is active, as can happen on a test machine.
    QWidget* focused = parent.focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(view->GetWindow()->isAncestorOf(focused)) << focused->objectName().toStdString();
    // The file name field, where the user types, not the folder box before it.
    EXPECT_EQ(focused->objectName(), QStringLiteral("207"));
}

// A host may let go of its only reference from inside any DTM call the OK action makes (the
// frame closing the dialog on CloseUI, say). The action still runs to its end on a live
// control, and the control goes once the call that ran it has returned. The sanitizer build
// sees any use after free.
TEST(UICtrlTest, AHostThatReleasesTheControlInsideADtmCallOfTheOkAction) {
    struct Case {
        // The DTM call during which the host lets go.
        const char* operation;
        // The file name typed before OK, chosen so that the action reaches that call.
        const char* typed;
    };
    // The file old.eds exists in the folder, so exporting to it passes through the question; the
    // last row answers that question and lets go one call later, at the export. The first row
    // needs a name that is answered with a message.
    const Case cases[] = {
        {"ShowMessage", "not valid.eds"}, {"AskQuestion", "old.eds"}, {"ExportEds", "new.eds"},
        {"CloseUI", "new.eds"},           {"ExportEds", "old.eds"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        // An empty file is enough to make the name an existing target; leaving the block closes
        // it.
        QFile old(dir.filePath(S("old.eds")));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    }
    const std::uint32_t objectsBefore = TavrikModule().ObjectCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.operation << " " << c.typed);
        QWidget parent;
        parent.resize(800, 600);
        ComPtr<FakeDtm> dtm = FakeDtm::Create();
        dtm->dtmInformation = S("<DTMInfo tag='T' state='Aborted'/>");
        // The suggested path lies in the temporary folder, so the bare names typed below mean
        // files there.
        dtm->defaultPath = dir.filePath(S("suggested.eds"));
        ComPtr<IUnknown> identity = CreateControl();
        const QPointer<QWidget> window = OpenDialog(identity.Get(), &parent, dtm.Get());
        ASSERT_TRUE(window);
        // Widgets are found by object name: 207 is the file name field and action3 the button that
        // starts the OK action.
        auto* name = window->findChild<QLineEdit*>(S("207"));
        auto* ok = window->findChild<QAbstractButton*>(S("action3"));
        ASSERT_TRUE(name && ok);
        name->setText(S(c.typed));

        bool released = false;
        // Runs inside the control's own call into the DTM. OpenDialog kept no interface, so the
        // reset drops the last outside reference. Should the DTM call come again, resetting an
        // empty pointer does nothing.
        dtm->OnCall(S(c.operation), [&] {
            identity.Reset();
            released = true;
        });
        ok->click();
        // Tells a row that never reached its DTM call from one where the teardown went wrong.
        EXPECT_TRUE(released);
        // The button lay in this window, so `ok` and `name` dangle from here on and must not be
        // used.
        EXPECT_TRUE(window.isNull());
        // Compared in every round, so a leak is first reported under the row that caused it.
        EXPECT_EQ(TavrikModule().ObjectCount(), objectsBefore);
        EXPECT_EQ(dtm->RefCountForTest(), 1u);
    }
}

// The same for a host that releases the control while the DTM pushes an update into it: the
// update asks the DTM for texts, and the host lets go on the first such call.
TEST(UICtrlTest, AHostThatReleasesTheControlInsideAnUpdate) {
    const std::uint32_t objectsBefore = TavrikModule().ObjectCount();
    QWidget parent;
    ComPtr<FakeDtm> dtm = FakeDtm::Create();
    dtm->dtmInformation = S("<DTMInfo tag='T'/>");
    ComPtr<IUnknown> identity = CreateControl();
    ASSERT_TRUE(OpenDialog(identity.Get(), &parent, dtm.Get()));
    // The update face is taken before the identity is given up, so it alone keeps the control.
    // Detach then passes that reference to `raw` without releasing it, and it has to be released
    // by hand exactly once.
    ComPtr<IUpdateUI> update = Query<IUpdateUI>(identity.Get());
    identity.Reset();
    IUpdateUI* raw = update.Detach();
    bool released = false;
    dtm->OnCall(S("GetText"), [&] {
        // An update may ask for several texts. A second Release would drop a reference the test
        // does not own.
        if (released) return;
        released = true;
        raw->Release();
    });
    // The last outside reference goes during this call, so `raw` must not be used once it has
    // returned.
    raw->UpdateUI(1, Variant(S("<DTMInfo state='Online' dataSetState='Modified'/>")));
    // Takes the callback away before the locals it refers to go out of scope; `dtm` is declared
    // before them and outlives them.
    dtm->OnCall(S("GetText"), nullptr);
    ASSERT_TRUE(released) << dtm->CallNames().join(S(", ")).toStdString();
    EXPECT_EQ(TavrikModule().ObjectCount(), objectsBefore);
}

// Guards against state shared between controls, such as a static link or model: what is done to
// one is checked on the other.
TEST(UICtrlTest, TwoControlsHaveTheirOwnLinksAndEditModels) {
    QWidget parent;
    ComPtr<IUnknown> first = CreateControl();
    ComPtr<IUnknown> second = CreateControl();
    ASSERT_NE(first.Get(), second.Get());
    CComponentControl* a = AsControl(first.Get());
    CComponentControl* b = AsControl(second.Get());
    EXPECT_NE(&a->GetLink(), &b->GetLink());
    EXPECT_EQ(b->GetLink().GetEditModel(), &b->GetEditModel());

    QWidget* windowA = nullptr;
    QWidget* windowB = nullptr;
    ASSERT_EQ(Query<IInPlaceControl>(first.Get())->InPlaceActivate(&parent, &windowA), S_OK);
    ASSERT_EQ(Query<IInPlaceControl>(second.Get())->InPlaceActivate(&parent, &windowB), S_OK);
    EXPECT_NE(windowA, windowB);

    ComPtr<FakeDtm> dtmA = FakeDtm::Create();
    ComPtr<FakeDtm> dtmB = FakeDtm::Create();
    VARIANT_BOOL result = VARIANT_FALSE;
    ASSERT_EQ(
        Query<IDtmActiveXControl>(first.Get())->Init(S("A"), kFunctionCall, dtmA.Get(), &result),
        S_OK);
    ASSERT_EQ(
        Query<IDtmActiveXControl>(second.Get())->Init(S("B"), kFunctionCall, dtmB.Get(), &result),
        S_OK);
    EXPECT_EQ(a->GetEditModelAs<CEditModel>().GetInvokeId(), S("A"));
    EXPECT_EQ(b->GetEditModelAs<CEditModel>().GetInvokeId(), S("B"));

    Query<IUpdateUI>(first.Get())->UpdateUI(1, Variant(S("<DTMInfo state='Online'/>")));
    EXPECT_TRUE(a->GetEditModelAs<CEditModel>().IsDeviceOnline());
    EXPECT_FALSE(b->GetEditModelAs<CEditModel>().IsDeviceOnline());

    // Deactivating one leaves the other's frame standing.
    EXPECT_EQ(Query<IInPlaceControl>(first.Get())->InPlaceDeactivate(), S_OK);
    EXPECT_TRUE(b->GetLink().IsWindowsCreated());
    EXPECT_TRUE(b->IsActive());

    ASSERT_EQ(Query<IDtmActiveXControl>(first.Get())->PrepareToRelease(&result), S_OK);
    // CallsOf accepts the bare method name as well as the one prefixed with its interface, used
    // further up.
    EXPECT_EQ(dtmA->CallsOf(S("UnregisterUI")).size(), 1u);
    EXPECT_TRUE(dtmB->CallsOf(S("UnregisterUI")).empty());
    EXPECT_TRUE(b->GetLink().GetDtm());
}

TEST(ModuleTest, ClassObjectOnlyForUICtrl) {
    void* object = &object;
    // An interface identifier in the place of a class identifier names no class.
    EXPECT_EQ(DllGetClassObject(IidUICtrl(), IClassFactory::Iid(), &object),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(DllGetClassObject(GUID(), IClassFactory::Iid(), &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(DllGetClassObject(ClsidUICtrl(), IClassFactory::Iid(), nullptr), E_POINTER);
    // The right class with an interface its class object lacks; the error code differs from that
    // of an unknown class.
    EXPECT_EQ(DllGetClassObject(ClsidUICtrl(), IidUICtrl(), &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
}

TEST(ModuleTest, FactoryRefusesAggregationAndUnknownInterfaces) {
    const std::uint32_t objectsBefore = TavrikModule().ObjectCount();
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(
        DllGetClassObject(ClsidUICtrl(), IClassFactory::Iid(), factory.ReleaseAndGetVoidAddress()),
        S_OK);
    // Any living object will do as the outer one, since aggregation is refused as such.
    ComPtr<IUnknown> outer = CreateControl();
    void* object = &object;
    EXPECT_EQ(factory->CreateInstance(outer.Get(), IUnknown::Iid(), &object),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    // The outer control counts in the module, and so does the class object released below. Both
    // must be gone before the counts are compared.
    outer = nullptr;
    // The refused object is gone again at once.
    EXPECT_EQ(factory->CreateInstance(nullptr, IClassFactory::Iid(), &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(factory->CreateInstance(nullptr, IUnknown::Iid(), nullptr), E_POINTER);
    factory = nullptr;
    EXPECT_EQ(TavrikModule().ObjectCount(), objectsBefore);
}

TEST(ModuleTest, UnloadOnlyWithoutObjectsAndLocks) {
    // Holds only if nothing in the process keeps an object or a lock, so a leak in an earlier test
    // shows here as well.
    ASSERT_EQ(DllCanUnloadNow(), S_OK);
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(
        DllGetClassObject(ClsidUICtrl(), IClassFactory::Iid(), factory.ReleaseAndGetVoidAddress()),
        S_OK);
    // A class object a host holds keeps the library too.
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    ComPtr<IUnknown> control;
    ASSERT_EQ(factory->CreateInstance(nullptr, IUnknown::Iid(), control.ReleaseAndGetVoidAddress()),
              S_OK);
    // From here three things keep the library: the class object, the control and the lock. They
    // are taken away one at a time, and each that remains must be enough for S_FALSE.
    EXPECT_EQ(factory->LockServer(true), S_OK);
    factory = nullptr;
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    control = nullptr;
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);  // still locked

    // The lock outlives the class object that set it, and a class object fetched afresh can take
    // it back.
    ASSERT_EQ(
        DllGetClassObject(ClsidUICtrl(), IClassFactory::Iid(), factory.ReleaseAndGetVoidAddress()),
        S_OK);
    EXPECT_EQ(factory->LockServer(false), S_OK);
    // One unlock too many must not wrap the count around.
    EXPECT_EQ(factory->LockServer(false), S_OK);
    factory = nullptr;
    // The lock count went from 1 to 0 and had to stay there. An unsigned count taken below zero
    // would become huge and the library could not be unloaded again.
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

// Every test works on its own registry file, named through TAVRIK_REGISTRY as the programs do.
class RegistrationTest : public ::testing::Test {
protected:
    // After a fatal failure in SetUp the test body does not run, so no test registers anything
    // without its own file.
    void SetUp() override { ASSERT_TRUE(m_registry.IsValid()); }

    // An empty value name reads the key's default value. The text "<missing>" keeps an absent
    // value apart from an empty one.
    QString Read(const QString& subKey, const QString& valueName = QString()) const {
        QString value;
        if (!RegistryStore(m_file).ReadString(kClassesRoot, subKey, valueName, &value))
            return S("<missing>");
        return value;
    }

    ::tavrik::testing::ScopedRegistryFile m_registry{QStringLiteral("registry.ini")};
    // These two refer into m_registry, which must stay declared before them, because members are
    // initialised in the order of declaration.
    const QTemporaryDir& m_dir = m_registry.Folder();
    const QString& m_file = m_registry.Path();
};

TEST_F(RegistrationTest, RegisterWritesTheEntriesAndUnregisterRemovesExactlyThem) {
    const QString path = TavrikModule().LibraryPath();
    ASSERT_FALSE(path.isEmpty());
    // A host may run in any working directory, so a relative path in the registry would lead
    // nowhere.
    ASSERT_TRUE(QFileInfo(path).isAbsolute());
    const QString clsid = S("CLSID\\{67DA9568-6A15-4B62-8E94-82BDB8C2790A}");
    const QString appid = S("{23805A78-77ED-4A6F-8FEA-1F789598D476}");
    const QString libid = S("{BCC27871-FA71-4AC4-8AAF-3479A69F9DD0}");
    const QString typeLib = S("TypeLib\\") + libid + S("\\1.0");
    const QString iface = S("Interface\\{08FF5339-6535-4CE9-9A45-0BC3FA9EF2DE}");

    // Neighbours that must survive the unregistration.
    RegistryStore store(m_file);
    ASSERT_TRUE(store.WriteString(kClassesRoot, S("CLSID\\{00000000-1111-2222-3333-444444444444}"),
                                  {}, S("other")));
    // The same type library in another version. Removing the whole key of the library along with
    // 1.0 would take this one too.
    ASSERT_TRUE(store.WriteString(kClassesRoot, S("TypeLib\\") + libid + S("\\2.0"), {},
                                  S("other version")));

    ASSERT_EQ(DllRegisterServer(), S_OK);

    struct Entry {
        QString subKey;
        QString valueName;
        QString value;
    };
    // The values are written out rather than asked of the identity, so a changed rule for deriving
    // them shows up. A host follows the ProgID to its CLSID value, and from there the class's
    // InprocServer32 to the library's path.
    const Entry entries[] = {
        {S("AppID\\") + appid, {}, S("Tavrik")},
        {S("AppID\\") + QFileInfo(path).fileName(), S("AppID"), appid},
        {S("Tavrik.UICtrl.1"), {}, S("UICtrl Class")},
        {S("Tavrik.UICtrl.1\\CLSID"), {}, ClsidUICtrl().ToString()},
        {S("Tavrik.UICtrl"), {}, S("UICtrl Class")},
        {S("Tavrik.UICtrl\\CLSID"), {}, ClsidUICtrl().ToString()},
        {S("Tavrik.UICtrl\\CurVer"), {}, S("Tavrik.UICtrl.1")},
        {clsid, {}, S("UICtrl Class")},
        {clsid, S("AppID"), appid},
        {clsid + S("\\ProgID"), {}, S("Tavrik.UICtrl.1")},
        {clsid + S("\\VersionIndependentProgID"), {}, S("Tavrik.UICtrl")},
        {clsid + S("\\InprocServer32"), {}, path},
        {clsid + S("\\InprocServer32"), S("ThreadingModel"), S("Apartment")},
        {clsid + S("\\ToolboxBitmap32"), {}, path + S(", 102")},
        {clsid + S("\\MiscStatus"), {}, S("0")},
        {clsid + S("\\MiscStatus\\1"), {}, S("131473")},
        {clsid + S("\\TypeLib"), {}, libid},
        {clsid + S("\\Version"), {}, S("1.0")},
        {typeLib, {}, S("Tavrik 1.0 Type Library")},
        {typeLib + S("\\0\\linux"), {}, path},
        {iface, {}, S("IUICtrl")},
        {iface + S("\\TypeLib"), {}, libid},
        {iface + S("\\TypeLib"), S("Version"), S("1.0")},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE((e.subKey + u' ' + e.valueName).toStdString());
        EXPECT_EQ(Read(e.subKey, e.valueName), e.value);
    }
    // Checked for existence only: this test expects no value of these keys.
    EXPECT_TRUE(store.KeyExists(kClassesRoot, clsid + S("\\Programmable")));
    EXPECT_TRUE(store.KeyExists(kClassesRoot, clsid + S("\\Control")));
    EXPECT_EQ(FindInprocServerByProgId(S("Tavrik.UICtrl")), path);
    EXPECT_EQ(FindInprocServerByProgId(S("Tavrik.UICtrl.1")), path);
    // Registering twice changes nothing.
    EXPECT_EQ(DllRegisterServer(), S_OK);
    EXPECT_EQ(Read(clsid + S("\\InprocServer32")), path);

    ASSERT_EQ(DllUnregisterServer(), S_OK);
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.subKey.toStdString());
        // Asks for keys and not for values, so a key of the component may not stay behind.
        EXPECT_FALSE(store.KeyExists(kClassesRoot, e.subKey));
    }
    EXPECT_EQ(FindInprocServerByProgId(S("Tavrik.UICtrl")), QString());
    EXPECT_EQ(Read(S("CLSID\\{00000000-1111-2222-3333-444444444444}")), S("other"));
    EXPECT_EQ(Read(S("TypeLib\\") + libid + S("\\2.0")), S("other version"));
    // In this file AppID and Interface held nothing but the component's own keys, yet they must
    // stay, because other components share them.
    for (const char* shared : {"AppID", "CLSID", "TypeLib", "Interface"})
        EXPECT_TRUE(store.KeyExists(kClassesRoot, S(shared))) << shared;
    // Nothing left to remove is no failure.
    EXPECT_EQ(DllUnregisterServer(), S_OK);
}

TEST_F(RegistrationTest, LookupByProgIdNeedsEveryLink) {
    RegistryStore store(m_file);
    const QString clsid = ClsidUICtrl().ToString();
    struct Case {
        const char* name;
        const char* progIdClsid;  // null: no CLSID entry
        bool server;
        const char* expected;
    };
    // The server is stored under the class id's upper-case text, so the second row shows that the
    // lookup does not depend on the case of the ProgID's entry. In the other rows one link of the
    // chain is missing or is no class id, and the answer is an empty path.
    const Case cases[] = {
        {"complete", "{67DA9568-6A15-4B62-8E94-82BDB8C2790A}", true, "/lib/x.so"},
        {"class id in lower case", "{67da9568-6a15-4b62-8e94-82bdb8c2790a}", true, "/lib/x.so"},
        {"no class id", nullptr, true, ""},
        {"class without server", "{67DA9568-6A15-4B62-8E94-82BDB8C2790A}", false, ""},
        {"class id that is a key path", "{67DA9568-6A15-4B62-8E94-82BDB8C2790A}\\InprocServer32",
         true, ""},
        {"empty class id", "", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the row before left in the store. In the first row neither key exists, so
        // removing an absent key has to count as success.
        ASSERT_TRUE(store.RemoveKey(kClassesRoot, S("P.Id")));
        ASSERT_TRUE(store.RemoveKey(kClassesRoot, S("CLSID")));
        if (c.progIdClsid) {
            ASSERT_TRUE(store.WriteString(kClassesRoot, S("P.Id\\CLSID"), {}, S(c.progIdClsid)));
        }
        if (c.server) {
            ASSERT_TRUE(store.WriteString(
                kClassesRoot, S("CLSID\\") + clsid + S("\\InprocServer32"), {}, S("/lib/x.so")));
        }
        // Qt compares a null QString equal to an empty one, so the expected "" covers either.
        EXPECT_EQ(FindInprocServerByProgId(S("P.Id"), store), S(c.expected));
    }
    EXPECT_EQ(FindInprocServerByProgId(QString(), store), QString());
}

TEST_F(RegistrationTest, AStoreThatCannotBeWrittenFailsTheRegistration) {
    // The store's file lies below a plain file, so no write can succeed.
    QFile blocker(m_dir.filePath(S("blocker")));
    // Opening the file for writing creates it; as a plain file it cannot serve as the folder in
    // the path below.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Replaces the name set by the fixture for DllRegisterServer. The store below still uses the
    // fixture's own file, which can be written.
    qputenv("TAVRIK_REGISTRY", m_dir.filePath(S("blocker/registry.ini")).toLocal8Bit());
    EXPECT_TRUE(FAILED(DllRegisterServer()));
    RegistryStore store(m_file);
    // An empty library path is refused as an argument. As this store is writable, the missing key
    // afterwards shows that nothing was written first.
    EXPECT_EQ(RegisterComponent(store, TavrikModule().Identity(), QString()), E_INVALIDARG);
    EXPECT_FALSE(store.KeyExists(kClassesRoot, S("Tavrik.UICtrl")));
}

}  // namespace
}  // namespace tavrik
