#include "host/class_factory.h"

#include "host/tavrik_module.h"
#include "host/ui_ctrl.h"

#include <new>

namespace tavrik {

CClassFactory::CClassFactory() {
    CTavrikModule::Instance().ObjectCreated();
}

CClassFactory::~CClassFactory() {
    CTavrikModule::Instance().ObjectDestroyed();
}

HRESULT CClassFactory::QueryInterface(const IID& iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == IClassFactory::Iid() || iid == IUnknown::Iid()) {
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

std::uint32_t CClassFactory::AddRef() {
    return m_ref.Increment();
}

std::uint32_t CClassFactory::Release() {
    const std::uint32_t count = m_ref.Decrement();
    if (count == 0) delete this;
    return count;
}

HRESULT CClassFactory::CreateInstance(IUnknown* outer, const IID& iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    try {
        // The temporary reference makes a failed query delete the new object.
        ComPtr<CUICtrl> control(new CUICtrl());
        return control->QueryInterface(iid, object);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT CClassFactory::LockServer(bool lock) {
    if (lock)
        CTavrikModule::Instance().Lock();
    else
        CTavrikModule::Instance().Unlock();
    return S_OK;
}

}  // namespace tavrik
