// A view was asked for that is not registered: the edit model may create and register it.
#pragma once

#include "tavrik/model/ui_event_base.h"
#include "tavrik/model/ui_event_callback.h"

namespace tavrik {

class CViewRequestEvent : public CUIEventBase {
public:
    static constexpr int kKind = 4;

    virtual int GetViewId() const = 0;

protected:
    CViewRequestEvent() : CUIEventBase(kKind) {}
};

class CViewRequestEventImpl : public CViewRequestEvent {
public:
    explicit CViewRequestEventImpl(int viewId) : m_viewId(viewId) {}

    bool Accept(IUIEventCallback& callback) override { return callback.OnViewRequestEvent(*this); }
    int GetViewId() const override { return m_viewId; }

private:
    int m_viewId;
};

}  // namespace tavrik
