/*
 * Makes the control from its module and answers IUnknown for both bases in one place.
 */
#include "export/ui_ctrl.h"

#include "tavrik/host/component_module.h"

namespace tavrik {

CUICtrl::CUICtrl(CComponentModule& module)
    : CComponentControl(&module, module.Identity(), module.CreateEditModel()) {}

ComPtr<CComponentControl> CUICtrl::Create(CComponentModule& module) {
    return ComPtr<CComponentControl>(new CUICtrl(module));
}

CUICtrl* CUICtrl::FromIdentity(IUnknown* identity) {
    // The cast turns a control of another class, or null, into null.
    return dynamic_cast<CUICtrl*>(CComponentControl::FromIdentity(identity));
}

// Overrides the method in both bases, so a call through either face ends here.
HRESULT CUICtrl::QueryInterface(const IID& iid, void** object) {
    return CComponentControl::QueryInterface(iid, object);
}

std::uint32_t CUICtrl::AddRef() {
    return CComponentControl::AddRef();
}

std::uint32_t CUICtrl::Release() {
    return CComponentControl::Release();
}

}  // namespace tavrik
