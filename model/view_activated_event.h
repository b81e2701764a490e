#pragma once

#include "tavrik/model/ui_event_base.h"
#include "tavrik/model/ui_event_callback.h"
#include "tavrik/tavrik_ui_export.h"

namespace tavrik {

/// A view was shown: by the controller's activation or by a tab switch. Handled by
/// IUIEventCallback::OnViewActivatedEvent.
class TAVRIK_UI_EXPORT CViewActivatedEvent : public CUIEventBase {
public:
    /// The event's kind (CUIEventBase::GetKind).
    static constexpr int kKind = 9;

    /// The id of the view shown.
    virtual int GetViewId() const = 0;

protected:
    CViewActivatedEvent() : CUIEventBase(kKind) {}
};

/// The event as the library raises it, on the raiser's stack (the controller's, or a tabbed
/// view's); a test of an edit model hands it to ProcessEvent the same way.
class TAVRIK_UI_EXPORT CViewActivatedEventImpl : public CViewActivatedEvent {
public:
    /// The view shown.
    explicit CViewActivatedEventImpl(int viewId) : m_viewId(viewId) {}

    bool Accept(IUIEventCallback& callback) override {
        return callback.OnViewActivatedEvent(*this);
    }
    int GetViewId() const override { return m_viewId; }

private:
    int m_viewId;
};

}  // namespace tavrik
