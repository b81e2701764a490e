// The component library as a whole: it counts the objects and locks that keep it loaded,
// hands out the class object of its one creatable class and writes or removes its
// registry entries. The four entry points below are what a host looks up with dlsym.
#pragma once

#include "tavrik/common/com.h"

#include <cstdint>

namespace tavrik {

class CTavrikModule {
public:
    // The one module of this library.
    static CTavrikModule& Instance();

    CTavrikModule(const CTavrikModule&) = delete;
    CTavrikModule& operator=(const CTavrikModule&) = delete;

    // Every live object the library handed out (controls and class objects) counts, so
    // that the library is never unloaded under a reference a host still holds.
    void ObjectCreated() { ++m_objectCount; }
    void ObjectDestroyed() {
        if (m_objectCount > 0) --m_objectCount;
    }
    void Lock() { ++m_lockCount; }
    void Unlock() {
        if (m_lockCount > 0) --m_lockCount;
    }
    std::uint32_t ObjectCount() const { return m_objectCount; }
    std::uint32_t LockCount() const { return m_lockCount; }

    // CLASS_E_CLASSNOTAVAILABLE for any class but UICtrl.
    HRESULT GetClassObject(const CLSID& clsid, const IID& iid, void** object);
    // S_OK when no object and no lock remain, else S_FALSE.
    HRESULT CanUnloadNow() const;
    HRESULT RegisterServer();
    HRESULT UnregisterServer();

private:
    CTavrikModule() = default;

    std::uint32_t m_objectCount = 0;
    std::uint32_t m_lockCount = 0;
};

}  // namespace tavrik

#define TAVRIK_EXPORT __attribute__((visibility("default")))

extern "C" {
TAVRIK_EXPORT tavrik::HRESULT DllGetClassObject(const tavrik::CLSID& clsid, const tavrik::IID& iid,
                                                void** object);
TAVRIK_EXPORT tavrik::HRESULT DllCanUnloadNow();
TAVRIK_EXPORT tavrik::HRESULT DllRegisterServer();
TAVRIK_EXPORT tavrik::HRESULT DllUnregisterServer();
}
