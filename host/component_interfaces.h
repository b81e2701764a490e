// What a frame needs to create and host the component: the class factory, the control's
// own interface, in-place activation, the identifiers and the library's entry points.
#pragma once

#include "tavrik/common/com.h"

#include <QSize>

class QWidget;

namespace tavrik {

// Creates instances of one component class.
class IClassFactory : public IUnknown {
public:
    static const IID& Iid() {
        static const IID iid = GUID::FromString("{00000001-0000-0000-C000-000000000046}");
        return iid;
    }
    // outer: the aggregating object or null.
    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) = 0;
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IClassFactory() override = default;
};

// In-place activation as a Qt host offers it: the host gives a parent widget, the control
// creates its window inside it; deactivation destroys that window.
class IInPlaceControl : public IUnknown {
public:
    static const IID& Iid() {
        static const IID iid = GUID::FromString("{5B0C9E1A-3F7D-4E2B-9A61-0D8C4F2B7E13}");
        return iid;
    }
    // *window receives the control's window (owned by the parent's widget tree).
    virtual HRESULT InPlaceActivate(QWidget* parent, QWidget** window) = 0;
    virtual HRESULT InPlaceDeactivate() = 0;
    // The control's natural size in pixels.
    virtual HRESULT GetExtent(QSize* size) = 0;

protected:
    ~IInPlaceControl() override = default;
};

// The control's own dual interface; it has no operations of its own.
class IUICtrl : public IDispatch {
public:
    static const IID& Iid() {
        static const IID iid = GUID::FromString("{08FF5339-6535-4CE9-9A45-0BC3FA9EF2DE}");
        return iid;
    }

protected:
    ~IUICtrl() override = default;
};

inline const CLSID& ClsidUICtrl() {
    static const CLSID clsid = GUID::FromString("{67DA9568-6A15-4B62-8E94-82BDB8C2790A}");
    return clsid;
}
inline const GUID& LibidTavrikLib() {
    static const GUID libid = GUID::FromString("{BCC27871-FA71-4AC4-8AAF-3479A69F9DD0}");
    return libid;
}
inline const GUID& AppidTavrik() {
    static const GUID appid = GUID::FromString("{23805A78-77ED-4A6F-8FEA-1F789598D476}");
    return appid;
}

constexpr const char* kProgId = "Tavrik.UICtrl";
constexpr const char* kProgIdVersioned = "Tavrik.UICtrl.1";

// The four entry points a component library exports with C linkage, as a host sees them.
using DllGetClassObjectFn = HRESULT (*)(const CLSID& clsid, const IID& iid, void** object);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();

}  // namespace tavrik
