/*
 * Serves as the COM class object through which a host obtains controls. Construction and
 * destruction are reported to the module, so a living factory counts there like a living control.
 * CreateInstance asks the module for a control and lets that control's own QueryInterface choose
 * the face handed out.
 */
#include "tavrik/host/class_factory.h"

#include "tavrik/host/component_control.h"
#include "tavrik/host/component_module.h"

#include <new>

namespace tavrik {

CComponentClassFactory::CComponentClassFactory(CComponentModule& module) : m_module(module) {
    m_module.ObjectCreated();
}

CComponentClassFactory::~CComponentClassFactory() {
    m_module.ObjectDestroyed();
}

HRESULT CComponentClassFactory::QueryInterface(const IID& iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == IClassFactory::Iid() || iid == IUnknown::Iid()) {
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

std::uint32_t CComponentClassFactory::AddRef() {
    return m_ref.Increment();
}

std::uint32_t CComponentClassFactory::Release() {
    const std::uint32_t count = m_ref.Decrement();
    // The count sits in a local because no member may be read after the delete.
    if (count == 0) delete this;
    return count;
}

HRESULT CComponentClassFactory::CreateInstance(IUnknown* outer, const IID& iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    try {
        // The temporary reference makes a failed query delete the new object.
        ComPtr<CComponentControl> control = m_module.CreateControl();
        // On success the caller's reference keeps the control alive once the temporary one goes.
        return control->QueryInterface(iid, object);
    } catch (const std::bad_alloc&) {
        // Exceptions become HRESULTs here, since none may cross a COM call.
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT CComponentClassFactory::LockServer(bool lock) {
    if (lock)
        m_module.Lock();
    else
        m_module.Unlock();
    return S_OK;
}

}  // namespace tavrik
