// The export component's identity: what tavrik-frame, tavrik-regsvr and the tests know of
// it. The library itself declares it in ui_ctrl.cpp; a host needs only these texts.
#pragma once

#include "tavrik/common/com.h"
#include "tavrik/host/component_identity.h"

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

}  // namespace tavrik

// The module of libTavrik.so (for the tests that link it).
tavrik::CComponentModule& TavrikUICtrlModule();
