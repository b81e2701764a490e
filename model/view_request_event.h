#pragma once

#include "tavrik/model/ui_event_base.h"
#include "tavrik/model/ui_event_callback.h"
#include "tavrik/tavrik_ui_export.h"

namespace tavrik {

/// A view was asked for that is not registered: the edit model may create and register it.
/// Raised by IUIController::ActivateView, handled by IUIEventCallback::OnViewRequestEvent.
class TAVRIK_UI_EXPORT CViewRequestEvent : public CUIEventBase {
public:
    /// The event's kind (CUIEventBase::GetKind).
    static constexpr int kKind = 4;

    /// The id of the view asked for.
    virtual int GetViewId() const = 0;

protected:
    CViewRequestEvent() : CUIEventBase(kKind) {}
};

/// The event as the library raises it, on the raiser's stack (the controller's, or a tabbed
/// view's); a test of an edit model hands it to ProcessEvent the same way.
class TAVRIK_UI_EXPORT CViewRequestEventImpl : public CViewRequestEvent {
public:
    /// The view asked for.
    explicit CViewRequestEventImpl(int viewId) : m_viewId(viewId) {}

    bool Accept(IUIEventCallback& callback) override { return callback.OnViewRequestEvent(*this); }
    int GetViewId() const override { return m_viewId; }

private:
    int m_viewId;
};

}  // namespace tavrik
