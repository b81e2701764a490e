/*
 * Puts the module's class lookup, unload check and registration behind the exported C entry
 * points, which just forward to one shared instance. The instance holds the object and lock counts
 * that decide whether the library may be unloaded. Exceptions are turned into result codes here,
 * since callers expect an HRESULT.
 */
#include "host/tavrik_module.h"

#include "tavrik/common/registry_store.h"
#include "host/class_factory.h"
#include "host/component_interfaces.h"
#include "host/registration.h"

#include <new>

namespace tavrik {

CTavrikModule& CTavrikModule::Instance() {
    // Built on the first call, so the counts exist before any object can report to them.
    static CTavrikModule module;
    return module;
}

HRESULT CTavrikModule::GetClassObject(const CLSID& clsid, const IID& iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (clsid != ClsidUICtrl()) return CLASS_E_CLASSNOTAVAILABLE;
    try {
        // The local pointer holds the factory during the query; if the interface is refused, its
        // release on return destroys the factory.
        ComPtr<CClassFactory> factory(new CClassFactory());
        return factory->QueryInterface(iid, object);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CTavrikModule::CanUnloadNow() const {
    return m_objectCount == 0 && m_lockCount == 0 ? S_OK : S_FALSE;
}

HRESULT CTavrikModule::RegisterServer() {
    try {
        RegistryStore store;
        return RegisterComponent(store, ComponentLibraryPath());
    } catch (...) {
        // Covers failures while opening the store or finding the library path as well as those
        // during the writes.
        return E_FAIL;
    }
}

HRESULT CTavrikModule::UnregisterServer() {
    try {
        RegistryStore store;
        return UnregisterComponent(store, ComponentLibraryPath());
    } catch (...) {
        return E_FAIL;
    }
}

}  // namespace tavrik

// There is no proxy/stub part on this platform: both requests go to the module directly.

tavrik::HRESULT DllGetClassObject(const tavrik::CLSID& clsid, const tavrik::IID& iid,
                                  void** object) {
    return tavrik::CTavrikModule::Instance().GetClassObject(clsid, iid, object);
}

tavrik::HRESULT DllCanUnloadNow() {
    return tavrik::CTavrikModule::Instance().CanUnloadNow();
}

tavrik::HRESULT DllRegisterServer() {
    return tavrik::CTavrikModule::Instance().RegisterServer();
}

tavrik::HRESULT DllUnregisterServer() {
    return tavrik::CTavrikModule::Instance().UnregisterServer();
}
