// The class object of a component: creates its control objects, each with a new edit model,
// and holds the library loaded on request.
#pragma once

#include "tavrik/common/com.h"
#include "tavrik/host/component_interfaces.h"

namespace tavrik {

class CComponentModule;

class CComponentClassFactory final : public IClassFactory {
public:
    // Starts with no reference; the caller takes the first one through QueryInterface.
    explicit CComponentClassFactory(CComponentModule& module);
    CComponentClassFactory(const CComponentClassFactory&) = delete;
    CComponentClassFactory& operator=(const CComponentClassFactory&) = delete;

    // IUnknown
    HRESULT QueryInterface(const IID& iid, void** object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    // IClassFactory. The control is not aggregatable here: a non-null outer is answered
    // with CLASS_E_NOAGGREGATION, since no host of this platform aggregates it.
    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) override;
    HRESULT LockServer(bool lock) override;

private:
    ~CComponentClassFactory() override;

    RefCount m_ref;
    CComponentModule& m_module;
};

}  // namespace tavrik
