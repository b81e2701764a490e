// The class object of UICtrl: creates control objects and holds the library loaded on request.
#pragma once

#include "tavrik/common/com.h"
#include "host/component_interfaces.h"

namespace tavrik {

class CClassFactory final : public IClassFactory {
public:
    // Starts with no reference; the caller takes the first one through QueryInterface.
    CClassFactory();
    CClassFactory(const CClassFactory&) = delete;
    CClassFactory& operator=(const CClassFactory&) = delete;

    // IUnknown
    HRESULT QueryInterface(const IID& iid, void** object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    // IClassFactory. The control is not aggregatable here: a non-null outer is answered
    // with CLASS_E_NOAGGREGATION, since no host of this platform aggregates it.
    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) override;
    HRESULT LockServer(bool lock) override;

private:
    ~CClassFactory() override;

    RefCount m_ref;
};

}  // namespace tavrik
