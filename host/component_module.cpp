/*
 * Answers the library's entry points for its one component: each request is checked against the
 * identity, then passed to a new class factory or to the registration code, with exceptions turned
 * into status codes.
 */
#include "tavrik/host/component_module.h"

#include "tavrik/common/module_path.h"
#include "tavrik/common/registry_store.h"
#include "tavrik/host/class_factory.h"
#include "tavrik/host/registration.h"

#include <new>

namespace tavrik {

CComponentModule::CComponentModule(const ComponentIdentity& identity,
                                   EditModelFactory createEditModel, const void* addressInLibrary)
    : m_identity(identity), m_createEditModel(createEditModel),
      m_addressInLibrary(addressInLibrary) {}

std::unique_ptr<IUIEditModel> CComponentModule::CreateEditModel() const {
    return m_createEditModel ? m_createEditModel() : nullptr;
}

QString CComponentModule::LibraryPath() const {
    return m_addressInLibrary ? GetModulePath(m_addressInLibrary) : QString();
}

HRESULT CComponentModule::GetClassObject(const CLSID& clsid, const IID& iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // A module without an edit model factory is refused here too, before a host can hold a class
    // object that has no model to give its controls.
    if (!m_identity.IsValid() || !m_createEditModel || clsid != m_identity.Clsid())
        return CLASS_E_CLASSNOTAVAILABLE;
    try {
        // The local reference ends with this block, so a factory that lacks the requested
        // interface is freed and only a successful query keeps it alive.
        ComPtr<CComponentClassFactory> factory(new CComponentClassFactory(*this));
        return factory->QueryInterface(iid, object);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CComponentModule::CanUnloadNow() const {
    // One live control with no locks still gives S_FALSE; both counts must be zero.
    return m_objectCount == 0 && m_lockCount == 0 ? S_OK : S_FALSE;
}

HRESULT CComponentModule::RegisterServer() {
    if (!m_identity.IsValid()) return E_FAIL;
    // The callers are C entry points, which no exception may leave.
    try {
        RegistryStore store;
        return RegisterComponent(store, m_identity, LibraryPath());
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT CComponentModule::UnregisterServer() {
    if (!m_identity.IsValid()) return E_FAIL;
    try {
        RegistryStore store;
        return UnregisterComponent(store, m_identity, LibraryPath());
    } catch (...) {
        return E_FAIL;
    }
}

}  // namespace tavrik
