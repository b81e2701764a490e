// A component's declared identity, what follows from it, and a second component beside the
// export component in one process: its own class object, its own entries, its own count.
#include "export/tavrik_module.h"
#include "export/ui_ctrl.h"
#include "tavrik/common/registry_store.h"
#include "tavrik/controller/ui_controller.h"
#include "tavrik/host/component_control.h"
#include "tavrik/host/component_identity.h"
#include "tavrik/host/component_module.h"
#include "tavrik/host/registration.h"
#include "tavrik/model/edit_model_base.h"
#include "tavrik/resources/dialog_template.h"
#include "tests/common/qstring_printer.h"
#include "tests/support/fake_dtm.h"
#include "tests/support/scoped_registry_file.h"
#include "tavrik/model/ui_controller.h"

#include <QFile>
#include <QLineEdit>
#include <QWidget>
#include <QStringList>
#include <QUuid>

#include <utility>

#include <gtest/gtest.h>

namespace tavrik {
namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The expected texts are written out and not taken from the declaration, so a changed name or
// identifier fails here. Registry entries made before such a change would no longer lead to the
// component.
TEST(ComponentIdentityTest, TheExportComponentsDeclarationGivesItsNamesAndIdentifiers) {
    const CComponentIdentity identity(kUICtrlIdentity);
    ASSERT_TRUE(identity.IsValid()) << identity.Problem().toStdString();
    EXPECT_EQ(identity.ProgId(), S("Tavrik.UICtrl"));
    EXPECT_EQ(identity.VersionedProgId(), S("Tavrik.UICtrl.1"));
    EXPECT_EQ(identity.ClassName(), S("UICtrl Class"));
    EXPECT_EQ(identity.InterfaceName(), S("IUICtrl"));
    EXPECT_EQ(identity.AppName(), S("Tavrik"));
    EXPECT_EQ(identity.Version(), S("1.0"));
    EXPECT_EQ(identity.TypeLibHelpText(), S("Tavrik 1.0 Type Library"));
    EXPECT_EQ(identity.Clsid().ToString(), S("{67DA9568-6A15-4B62-8E94-82BDB8C2790A}"));
    EXPECT_EQ(identity.InterfaceId().ToString(), S("{08FF5339-6535-4CE9-9A45-0BC3FA9EF2DE}"));
    EXPECT_EQ(identity.TypeLibId().ToString(), S("{BCC27871-FA71-4AC4-8AAF-3479A69F9DD0}"));
    EXPECT_EQ(identity.AppId().ToString(), S("{23805A78-77ED-4A6F-8FEA-1F789598D476}"));
}

TEST(ComponentIdentityTest, WhatIsNotGivenFollowsFromTheProgIdAndTheClassIdentifier) {
    // The first part of the ProgID, Acme, becomes the application name and the last, Settings,
    // gives "Settings Class" and "ISettings"; Drive appears in the ProgIDs alone. The major
    // version 2 is appended to the versioned ProgID, while the type library's text shows 2.3. The
    // class id is given in lower case to show that it comes out in upper case.
    const ComponentIdentity declared{.progId = "Acme.Drive.Settings",
                                     .clsid = "{3e9a61c4-7b25-4d8e-a0f3-c61d2b84e957}",
                                     .versionMajor = 2,
                                     .versionMinor = 3};
    const CComponentIdentity identity(declared);
    ASSERT_TRUE(identity.IsValid()) << identity.Problem().toStdString();
    EXPECT_EQ(identity.VersionedProgId(), S("Acme.Drive.Settings.2"));
    EXPECT_EQ(identity.ClassName(), S("Settings Class"));
    EXPECT_EQ(identity.InterfaceName(), S("ISettings"));
    EXPECT_EQ(identity.AppName(), S("Acme"));
    EXPECT_EQ(identity.TypeLibHelpText(), S("Acme 2.3 Type Library"));
    EXPECT_EQ(identity.Clsid().ToString(), S("{3E9A61C4-7B25-4D8E-A0F3-C61D2B84E957}"));
    // Three different identifiers, the same on every build: name-based on the class id.
    const QUuid clsid = QUuid::fromString(identity.Clsid().ToString());
    // The class id serves as the namespace and this text as the name of the hash. Another text
    // would give every component that declares no interface id a different one, and hosts asking
    // for the old one would be refused.
    EXPECT_EQ(identity.InterfaceId().ToString(),
              QUuid::createUuidV5(clsid, QByteArray("tavrik component interface"))
                  .toString(QUuid::WithBraces)
                  .toUpper());
    EXPECT_NE(identity.InterfaceId(), identity.TypeLibId());
    EXPECT_NE(identity.TypeLibId(), identity.AppId());
    EXPECT_NE(identity.AppId(), identity.Clsid());
    // Derived a second time from the same declaration, which an identifier made at random would
    // not survive.
    EXPECT_EQ(CComponentIdentity(declared).AppId(), identity.AppId());
}

TEST(ComponentIdentityTest, AnIdentityThatCouldLeadARegistryKeyAstrayIsRefused) {
    const char* const clsid = "{3E9A61C4-7B25-4D8E-A0F3-C61D2B84E957}";
    // Each row has a single defect and is valid otherwise, so a refusal can be put down to that
    // defect. The long ProgID has 40 characters, one more than the 39 that COM allows. Fields a
    // row leaves out keep their defaults.
    const struct {
        const char* name;
        ComponentIdentity declared;
    } cases[] = {
        {"no ProgID", {.clsid = clsid}},
        {"no dot", {.progId = "Acme", .clsid = clsid}},
        {"a key separator", {.progId = "Acme.Node\\CLSID", .clsid = clsid}},
        {"a slash", {.progId = "Acme/Node", .clsid = clsid}},
        {"two dots", {.progId = "Acme..Node", .clsid = clsid}},
        {"a trailing dot", {.progId = "Acme.Node.", .clsid = clsid}},
        {"a leading digit", {.progId = "1Acme.Node", .clsid = clsid}},
        {"a blank", {.progId = "Acme.Node UI", .clsid = clsid}},
        {"40 characters", {.progId = "Acme.NodeSettingsWithAVeryLongNameIndeed", .clsid = clsid}},
        {"no class id", {.progId = "Acme.Node"}},
        {"a class id that is a key path", {.progId = "Acme.Node", .clsid = "{3E9A61C4}\\x"}},
        {"the null class id",
         {.progId = "Acme.Node", .clsid = "{00000000-0000-0000-0000-000000000000}"}},
        {"an interface id that is no GUID",
         {.progId = "Acme.Node", .clsid = clsid, .interfaceId = "IAcme"}},
        {"a name with a dot", {.progId = "Acme.Node", .clsid = clsid, .name = "Node.UI"}},
        {"a negative version", {.progId = "Acme.Node", .clsid = clsid, .versionMajor = -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CComponentIdentity identity(c.declared);
        EXPECT_FALSE(identity.IsValid());
        // An identity that is not valid must also say why, since this text is what a person gets
        // to see.
        EXPECT_FALSE(identity.Problem().isEmpty());
        RegistryStore store(S("/nonexistent/never-written.ini"));
        // E_INVALIDARG shows that the identity itself is refused, before the store matters.
        EXPECT_EQ(RegisterComponent(store, identity, S("/lib/libAcme.so")), E_INVALIDARG);
    }
    // The counterpart to the refusals: three parts are allowed, and so is a digit that does not
    // begin a part.
    EXPECT_TRUE(CComponentIdentity(ComponentIdentity{.progId = "Acme.Node1.UI", .clsid = clsid})
                    .IsValid());
}

// An edit model without views that counts how often it is constructed, which tells the test
// whether the module called the function it was given.
class CCountingEditModel : public CEditModelBase {
public:
    CCountingEditModel() { ++s_created; }
    void CreateViews() override {}
    // Never reset, so tests have to compare it with a value read beforehand.
    static inline int s_created = 0;
};

// The function handed to the module. It makes a new model for each call and passes on its
// ownership.
std::unique_ptr<IUIEditModel> CreateCountingModel() {
    return std::make_unique<CCountingEditModel>();
}

TEST(ComponentModuleTest, ASecondComponentHandsOutItsOwnControlsAndWritesItsOwnEntries) {
    testing::ScopedRegistryFile registry;
    ASSERT_TRUE(registry.IsValid());
    // Static, so that the address given to the module stays valid for as long as the module
    // exists.
    static const int anchor = 0;
    CComponentModule module(ComponentIdentity{.progId = "Acme.NodeSettings",
                                              .clsid = "{3E9A61C4-7B25-4D8E-A0F3-C61D2B84E957}"},
                            &CreateCountingModel, &anchor);
    // Both modules live in one process; this value shows later that the second one's objects are
    // not counted in the first.
    const std::uint32_t exportObjects = TavrikModule().ObjectCount();

    // Only its own class; the export component's class id is not its business.
    void* object = &object;
    EXPECT_EQ(module.GetClassObject(ClsidUICtrl(), IClassFactory::Iid(), &object),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(module.GetClassObject(module.Identity().Clsid(), IClassFactory::Iid(),
                                    factory.ReleaseAndGetVoidAddress()),
              S_OK);
    const int modelsBefore = CCountingEditModel::s_created;
    ComPtr<IUnknown> identity;
    ASSERT_EQ(factory->CreateInstance(nullptr, IUnknown::Iid(), identity.ReleaseAndGetVoidAddress()),
              S_OK);
    // Exactly one model is made for the one control; two controls must not share a model.
    EXPECT_EQ(CCountingEditModel::s_created, modelsBefore + 1);
    EXPECT_EQ(module.ObjectCount(), 2u);  // the class object and the control
    EXPECT_EQ(TavrikModule().ObjectCount(), exportObjects);
    EXPECT_EQ(module.CanUnloadNow(), S_FALSE);

    // Its own face answers under its own interface id, not under the export component's.
    void* face = nullptr;
    EXPECT_EQ(identity->QueryInterface(module.Identity().InterfaceId(), &face), S_OK);
    // The component's own interface has the same address as the identity. The query took a
    // reference, which the next line returns.
    EXPECT_EQ(face, identity.Get());
    static_cast<IUnknown*>(face)->Release();
    EXPECT_EQ(identity->QueryInterface(IidUICtrl(), &face), E_NOINTERFACE);
    CComponentControl* control = CComponentControl::FromIdentity(identity.Get());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetLink().GetProgId(), S("Acme.NodeSettings"));
    // The model's dynamic type proves that it came from this module's function and not from the
    // export component's.
    EXPECT_NE(dynamic_cast<CCountingEditModel*>(&control->GetEditModel()), nullptr);

    // Registered beside the export component, each unregistration takes only its own keys.
    RegistryStore store(registry.Path());
    const CComponentIdentity exportIdentity(kUICtrlIdentity);
    ASSERT_EQ(RegisterComponent(store, exportIdentity, S("/lib/libTavrik.so")), S_OK);
    ASSERT_EQ(RegisterComponent(store, module.Identity(), S("/lib/libAcmeNodeSettings.so")), S_OK);
    EXPECT_EQ(FindInprocServerByProgId(S("Acme.NodeSettings"), store),
              S("/lib/libAcmeNodeSettings.so"));
    QString className;
    EXPECT_TRUE(store.ReadString(kClassesRoot, S("Acme.NodeSettings.1"), {}, &className));
    EXPECT_EQ(className, S("NodeSettings Class"));
    // Both components share the parent keys, so removing this one must stop at its own subkeys.
    // The lookups that follow check both sides: Acme.NodeSettings leads nowhere, Tavrik.UICtrl
    // still leads to its library.
    ASSERT_EQ(UnregisterComponent(store, module.Identity(), S("/lib/libAcmeNodeSettings.so")),
              S_OK);
    EXPECT_EQ(FindInprocServerByProgId(S("Acme.NodeSettings"), store), QString());
    EXPECT_EQ(FindInprocServerByProgId(S("Tavrik.UICtrl"), store), S("/lib/libTavrik.so"));
    EXPECT_TRUE(store.KeyExists(kClassesRoot, S("TypeLib\\") + exportIdentity.TypeLibId().ToString()));

    // The control pointer obtained above was only borrowed from this reference and must not be
    // used any more.
    identity = nullptr;
    factory = nullptr;
    EXPECT_EQ(module.ObjectCount(), 0u);
    EXPECT_EQ(module.CanUnloadNow(), S_OK);
}

TEST(ComponentModuleTest, AModuleWithAnIdentityThatIsNotValidHandsOutNothingAndRegistersNothing) {
    testing::ScopedRegistryFile registry;
    static const int anchor = 0;
    // Only the ProgID is wrong. The class id is well formed, so the request for exactly this class
    // below is refused because of the identity as a whole.
    CComponentModule module(ComponentIdentity{.progId = "Acme\\Node", .clsid = "{3E9A61C4-7B25-4D8E-A0F3-C61D2B84E957}"},
                            &CreateCountingModel, &anchor);
    // What a person is told is the identity's problem, under the category that shows it.
    static QStringList told;
    // The list is static because a message handler is a plain function pointer and its lambda
    // cannot capture. It therefore keeps its content when the test is repeated in one process, and
    // is emptied here.
    told.clear();
    // The handler applies to the whole process. Up to its restoration only EXPECT is used, as a
    // failing ASSERT would leave the test with the handler still installed.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& m) {
            told.append(QString::fromLatin1(context.category) + QStringLiteral(": ") + m);
        });
    void* object = &object;
    EXPECT_EQ(module.GetClassObject(GUID::FromString("{3E9A61C4-7B25-4D8E-A0F3-C61D2B84E957}"),
                                    IClassFactory::Iid(), &object),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    EXPECT_TRUE(FAILED(module.RegisterServer()));
    EXPECT_TRUE(FAILED(module.UnregisterServer()));
    qInstallMessageHandler(previous);
    // Not even an empty file may appear: both calls have to fail before they write.
    EXPECT_FALSE(QFile::exists(registry.Path()));
    const QString problem = module.Identity().Problem();
    EXPECT_EQ(problem, S("the ProgID 'Acme\\Node' is not Vendor.Name"));
    // One message for each of the three calls, in the order they were made.
    EXPECT_EQ(told, QStringList({S("tavrik.component: the component makes no class: ") + problem,
                                 S("tavrik.registry: the component cannot be registered: ") + problem,
                                 S("tavrik.registry: the component cannot be unregistered: ") +
                                     problem}));
}

// One text field, shown at once.
class COneFieldEditModel : public CEditModelBase {
public:
    void CreateViews() override {
        // The tag becomes the object name of the edit field, by which the test finds it.
        GetController()->LoadLayoutDescription(QStringLiteral(
            "<LayoutDescription><ApplicationArea>"
            "<GenericView viewId='1' layoutManager='SingleColumnLayout'>"
            "<FdtTextControl tag='name' label='Name'/></GenericView>"
            "</ApplicationArea></LayoutDescription>"));
        // The number is the viewId in the layout, which has to be loaded first for the view to
        // exist.
        GetController()->ActivateView(1);
    }
};

// Loads the layout description it is given: a component that states its frame's size.
class CStatedLayoutEditModel : public CEditModelBase {
public:
    // Takes the layout as a parameter, so that each row of the test can state a different root.
    explicit CStatedLayoutEditModel(QString layout) : m_layout(std::move(layout)) {}
    void CreateViews() override {
        GetController()->LoadLayoutDescription(m_layout);
        GetController()->ActivateView(1);
    }

private:
    QString m_layout;
};

// The size and splitter ratio on a layout's root are what the control answers a host once
// Init built its views, and what its splitter opens at; what does not hold changes nothing.
TEST(ComponentModuleTest, ALayoutsRootStatesTheExtentAndSplitterRatio) {
    // What the control answers as long as no layout states anything else.
    const QSize own = DialogPixelSize(104);
    // Each number is judged by itself: ' 812' is accepted despite its blank and the height stays
    // the template's, while 0, 4097 and 1.5 lie outside their ranges and '500px' is no number. A
    // ratio of 0.0 stands for none stated.
    const struct {
        const char* name;
        const char* root;  // attributes of the root element
        QSize extent;
        double ratio;
    } cases[] = {
        {"all stated", "preferredWidth='500' preferredHeight='360' splitterRatio='0.25'",
         QSize(500, 360), 0.25},
        {"the width alone", "preferredWidth=' 812'", QSize(812, own.height()), 0.0},
        {"none holds", "preferredWidth='0' preferredHeight='4097' splitterRatio='1.5'", own, 0.0},
        {"not numbers", "preferredWidth='500px' preferredHeight='' splitterRatio='nan'", own, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString layout =
            QStringLiteral("<LayoutDescription %1><ApplicationArea><GenericView viewId='1'/>"
                           "</ApplicationArea></LayoutDescription>")
                .arg(QString::fromUtf8(c.root));
        QWidget parent;
        parent.resize(1000, 700);
        const ComPtr<CComponentControl> control = CComponentControl::Create(
            nullptr,
            CComponentIdentity(ComponentIdentity{
                .progId = "Acme.Sized", .clsid = "{7C2E9B41-3A58-4F0D-8E6B-1D94A7C3F250}"}),
            std::make_unique<CStatedLayoutEditModel>(layout));
        QSize extent;
        ASSERT_EQ(control->GetExtent(&extent), S_OK);
        EXPECT_EQ(extent, own);  // no views yet
        QWidget* window = nullptr;
        ASSERT_EQ(control->InPlaceActivate(&parent, &window), S_OK);
        window->resize(1000, 700);
        ComPtr<testing::FakeDtm> dtm = testing::FakeDtm::Create();
        VARIANT_BOOL result = VARIANT_FALSE;
        ASSERT_EQ(control->Init(S("id"),
                                S("<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' "
                                  "xmlns:f='x-schema:DTMFunctionsSchema.xml' f:functionId='5'/>"),
                                dtm.Get(), &result),
                  S_OK);
        // The same control now answers differently, so an extent read before Init may be out of
        // date.
        ASSERT_EQ(control->GetExtent(&extent), S_OK);
        EXPECT_EQ(extent, c.extent);
        CUIController& controller = control->GetLink().GetController();
        // An exact comparison is fine here, because 0.25 and 0.0 are represented exactly in
        // binary.
        EXPECT_EQ(controller.GetSplitterRatio(), c.ratio);
        EXPECT_EQ(control->InPlaceDeactivate(), S_OK);
    }
}

// Without a DTM that answers the registration, access is not granted and nothing is
// editable; no host grants it by hand.
TEST(ComponentModuleTest, AFieldIsEditableOnlyWhenTheDtmGrantedAccess) {
    const QString functionCall = S(
        "<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' "
        "xmlns:f='x-schema:DTMFunctionsSchema.xml' f:functionId='5'/>");
    using Behavior = testing::FakeDtm::Behavior;
    // The answer counts only if the registration call succeeds: in the second row the DTM would
    // say yes, but the call fails and the field stays closed. Only the last row meets every
    // condition.
    const struct {
        const char* name;
        bool registers;  // the DTM offers a registration interface
        Behavior registerUI;
        bool answer;
        bool editable;
    } cases[] = {
        {"a DTM that cannot register a UI", false, Behavior::Normal, true, false},
        {"a registration that fails", true, Behavior::Fail, true, false},
        {"a DTM that refuses", true, Behavior::Normal, false, false},
        {"a DTM that grants", true, Behavior::Normal, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        const ComPtr<CComponentControl> control = CComponentControl::Create(
            nullptr,
            CComponentIdentity(ComponentIdentity{
                .progId = "Acme.OneField", .clsid = "{5D0B4E8A-2C71-4F36-9E1D-7A3B6C9F2E08}"}),
            std::make_unique<COneFieldEditModel>());
        QWidget* window = nullptr;
        ASSERT_EQ(control->InPlaceActivate(&parent, &window), S_OK);
        // A new DTM for each row, so that no behaviour or missing interface carries over.
        ComPtr<testing::FakeDtm> dtm = testing::FakeDtm::Create();
        dtm->registerAnswer = c.answer;
        dtm->SetBehavior(S("RegisterUI"), c.registerUI);
        // Both interfaces are taken away, so that the control has no way left to register.
        if (!c.registers) {
            dtm->SetMissing(IDtmUiRegistration::Iid());
            dtm->SetMissing(IDtmUiServices::Iid());
        }
        VARIANT_BOOL result = VARIANT_FALSE;
        // Init returns S_OK in all four rows; access that is not granted shows in the fields and
        // not as an error.
        ASSERT_EQ(control->Init(S("id"), functionCall, dtm.Get(), &result), S_OK);
        // The field must exist even when access is refused: the view is still built, merely closed
        // to editing.
        auto* field = window->findChild<QLineEdit*>(S("name"));
        ASSERT_NE(field, nullptr);
        // Disabled and read-only both keep the user from typing, so either one counts as not
        // editable.
        EXPECT_EQ(field->isEnabled() && !field->isReadOnly(), c.editable);
        EXPECT_EQ(control->InPlaceDeactivate(), S_OK);
    }
}

}  // namespace
}  // namespace tavrik
