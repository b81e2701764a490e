// A view was shown: by the controller's activation or by a tab switch.
#pragma once

#include "tavrik/model/ui_event_base.h"
#include "tavrik/model/ui_event_callback.h"

namespace tavrik {

class CViewActivatedEvent : public CUIEventBase {
public:
    static constexpr int kKind = 9;

    virtual int GetViewId() const = 0;

protected:
    CViewActivatedEvent() : CUIEventBase(kKind) {}
};

class CViewActivatedEventImpl : public CViewActivatedEvent {
public:
    explicit CViewActivatedEventImpl(int viewId) : m_viewId(viewId) {}

    bool Accept(IUIEventCallback& callback) override {
        return callback.OnViewActivatedEvent(*this);
    }
    int GetViewId() const override { return m_viewId; }

private:
    int m_viewId;
};

}  // namespace tavrik
