// The export component's control object CUICtrl, its own interface IUICtrl and its identity.
// tavrik-frame, tavrik-regsvr and the tests know the component by the identity's texts; the
// module (export/tavrik_module.h) hands out CUICtrl objects.
#pragma once

#include "tavrik/common/com.h"
#include "tavrik/host/component_control.h"
#include "tavrik/host/component_identity.h"

#include <cstdint>

namespace tavrik {

class CComponentModule;

inline constexpr ComponentIdentity kUICtrlIdentity = {
    .progId = "Tavrik.UICtrl",
    .clsid = "{67DA9568-6A15-4B62-8E94-82BDB8C2790A}",
    .name = "UICtrl",
    .interfaceId = "{08FF5339-6535-4CE9-9A45-0BC3FA9EF2DE}",
    .typeLibId = "{BCC27871-FA71-4AC4-8AAF-3479A69F9DD0}",
    .appId = "{23805A78-77ED-4A6F-8FEA-1F789598D476}",
};

constexpr const char* kProgId = kUICtrlIdentity.progId;

inline const CLSID& ClsidUICtrl() {
    static const CLSID clsid = GUID::FromString(kUICtrlIdentity.clsid);
    return clsid;
}
// The control's own interface.
inline const IID& IidUICtrl() {
    static const IID iid = GUID::FromString(kUICtrlIdentity.interfaceId);
    return iid;
}

// The control's own dual interface; it has no operations of its own.
class IUICtrl : public IComponentControl {
public:
    static const IID& Iid() { return IidUICtrl(); }

protected:
    ~IUICtrl() override = default;
};

// The ActiveX control UICtrl: the library's control object with the export edit model, which
// answers IUICtrl as its own face. Everything else, the forwarding to the link included, is
// the library's control object's.
class CUICtrl final : public CComponentControl, public IUICtrl {
public:
    // A new control with its first reference and a new edit model of `module`, which counts it.
    static ComPtr<CComponentControl> Create(CComponentModule& module);
    // The control behind an identity a CUICtrl handed out, else null.
    static CUICtrl* FromIdentity(IUnknown* identity);

    // IUnknown, for both faces: the library's control object answers.
    HRESULT QueryInterface(const IID& iid, void** object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

private:
    explicit CUICtrl(CComponentModule& module);
    ~CUICtrl() override = default;

    IComponentControl* OwnInterface() override { return static_cast<IUICtrl*>(this); }
};

}  // namespace tavrik
