// What a frame needs to create and host a component: the class factory, the control's own
// interface, in-place activation and the component library's entry points.
#pragma once

#include "tavrik/common/com.h"
#include "tavrik/common/private_export.h"

#include <QSize>

class QWidget;

namespace tavrik {

// Creates instances of one component class.
class TAVRIK_UI_PRIVATE_EXPORT IClassFactory : public IUnknown {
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
class TAVRIK_UI_PRIVATE_EXPORT IInPlaceControl : public IUnknown {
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

// The control object's own dual interface. It has no operations of its own; each component
// answers it under the interface identifier of its identity (host/component_identity.h).
class TAVRIK_UI_PRIVATE_EXPORT IComponentControl : public IDispatch {
protected:
    ~IComponentControl() override = default;
};

// The entry points a component library exports with C linkage, as a host sees them.
using DllGetClassObjectFn = HRESULT (*)(const CLSID& clsid, const IID& iid, void** object);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();
// Optional: a library built before it lacks it.
using DllGetComponentClsidFn = HRESULT (*)(CLSID* clsid);

}  // namespace tavrik
