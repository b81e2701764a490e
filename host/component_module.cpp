/*
 * Keeps the state of one component library and answers a host's requests to create its class,
 * unload it, or write and remove its registry entries. A request for the class passes the identity
 * checks and yields a class factory bound to this module; the factory comes back here for each
 * control, made by a custom function if one was set and otherwise by the generic class with a new
 * edit model. Two counters, one for objects and one for locks, decide whether the library may be
 * unloaded.
 */
#include "tavrik/host/component_module.h"

#include "tavrik/common/module_path.h"
#include "tavrik/common/registry_store.h"
#include "tavrik/host/class_factory.h"
#include "tavrik/host/component_control.h"
#include "tavrik/host/registration.h"

#include <QLoggingCategory>

#include <new>

namespace tavrik {

namespace {

// The registration's own words reach a person through the category tavrik-regsvr shows;
// a host's attempt to create the class, through the frame's.
Q_LOGGING_CATEGORY(lcRegistration, "tavrik.registry")
Q_LOGGING_CATEGORY(lcComponent, "tavrik.component")

}  // namespace

// The private data is the library's own: none of it is exported, whatever the class is.
class TAVRIK_UI_NO_EXPORT CComponentModule::Private {
public:
    Private(const ComponentIdentity& declared, std::size_t declaredSize,
            EditModelFactory createEditModel, const void* addressInLibrary)
        : identity(declared, declaredSize),
          createEditModel(createEditModel),
          addressInLibrary(addressInLibrary) {}

    CComponentIdentity identity;
    EditModelFactory createEditModel;
    const void* addressInLibrary;
    // Null until SetControlFactory is called; CreateControl then makes the generic control.
    ControlFactory createControl = nullptr;
    std::uint32_t objectCount = 0;
    std::uint32_t lockCount = 0;
};

CComponentModule::CComponentModule(const ComponentIdentity& identity, std::size_t identitySize,
                                   EditModelFactory createEditModel, const void* addressInLibrary)
    : d(std::make_unique<Private>(identity, identitySize, createEditModel, addressInLibrary)) {}

CComponentModule::~CComponentModule() = default;

std::unique_ptr<CComponentModule> CComponentModule::Create(const ComponentIdentity& identity,
                                                           std::size_t identitySize,
                                                           EditModelFactory createEditModel,
                                                           const void* addressInLibrary) {
    return std::make_unique<CComponentModule>(identity, identitySize, createEditModel,
                                              addressInLibrary);
}

const CComponentIdentity& CComponentModule::Identity() const {
    return d->identity;
}

std::unique_ptr<IUIEditModel> CComponentModule::CreateEditModel() const {
    return d->createEditModel ? d->createEditModel() : nullptr;
}

QString CComponentModule::LibraryPath() const {
    return d->addressInLibrary ? GetModulePath(d->addressInLibrary) : QString();
}

void CComponentModule::ObjectCreated() {
    ++d->objectCount;
}

void CComponentModule::ObjectDestroyed() {
    // A surplus call leaves the count at 0. Without the test the unsigned count would wrap from 0
    // to 4294967295, and CanUnloadNow would keep answering S_FALSE.
    if (d->objectCount > 0) --d->objectCount;
}

void CComponentModule::Lock() {
    ++d->lockCount;
}

void CComponentModule::Unlock() {
    if (d->lockCount > 0) --d->lockCount;
}

std::uint32_t CComponentModule::ObjectCount() const {
    return d->objectCount;
}

std::uint32_t CComponentModule::LockCount() const {
    return d->lockCount;
}

HRESULT CComponentModule::GetClassObject(const CLSID& clsid, const IID& iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Tested before the identifiers are compared: a declared identifier that is not a GUID reads
    // as null, and a request for the null class would otherwise match it.
    if (!d->identity.IsValid()) {
        qCWarning(lcComponent).noquote()
            << QStringLiteral("the component makes no class: %1").arg(d->identity.Problem());
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    // The edit model factory is required here even when a control factory is set, although
    // CreateControl would then not call it itself.
    if (!d->createEditModel || clsid != d->identity.Clsid()) return CLASS_E_CLASSNOTAVAILABLE;
    try {
        // The local pointer gives up its reference on return, so the factory lives on through the
        // reference that a successful QueryInterface stores in object.
        ComPtr<CComponentClassFactory> factory(new CComponentClassFactory(*this));
        return factory->QueryInterface(iid, object);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

void CComponentModule::SetControlFactory(ControlFactory createControl) {
    d->createControl = createControl;
}

ComPtr<CComponentControl> CComponentModule::CreateControl() {
    if (d->createControl) return d->createControl(*this);
    return CComponentControl::Create(this, Identity(), CreateEditModel());
}

HRESULT CComponentModule::CanUnloadNow() const {
    return d->objectCount == 0 && d->lockCount == 0 ? S_OK : S_FALSE;
}

HRESULT CComponentModule::RegisterServer() {
    if (!d->identity.IsValid()) {
        qCWarning(lcRegistration).noquote()
            << QStringLiteral("the component cannot be registered: %1").arg(d->identity.Problem());
        return E_FAIL;
    }
    // DllRegisterServer passes this result straight to a host through a C entry point, so
    // exceptions end here as E_FAIL.
    try {
        RegistryStore store;
        const QString path = LibraryPath();
        // An empty path only adds the warning; RegisterComponent still runs with it, and its
        // result is what the caller gets.
        if (path.isEmpty())
            qCWarning(lcRegistration).noquote()
                << QStringLiteral("%1 cannot be registered: the file of its library is not found")
                       .arg(d->identity.ProgId());
        return RegisterComponent(store, d->identity, path);
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT CComponentModule::UnregisterServer() {
    if (!d->identity.IsValid()) {
        qCWarning(lcRegistration).noquote()
            << QStringLiteral("the component cannot be unregistered: %1")
                   .arg(d->identity.Problem());
        return E_FAIL;
    }
    try {
        RegistryStore store;
        // The path is handed on even when empty, here without a warning.
        return UnregisterComponent(store, d->identity, LibraryPath());
    } catch (...) {
        return E_FAIL;
    }
}

}  // namespace tavrik
