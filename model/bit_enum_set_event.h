#pragma once

#include "tavrik/model/ui_event_base.h"
#include "tavrik/model/ui_event_callback.h"
#include "tavrik/tavrik_ui_export.h"

#include <QString>

namespace tavrik {

/// A bit-enumerated control's mask changed. Handled by IUIEventCallback::OnBitEnumSetEvent.
class TAVRIK_UI_EXPORT CBitEnumSetEvent : public CUIEventBase {
public:
    /// The event's kind (CUIEventBase::GetKind).
    static constexpr int kKind = 8;

    /// The raising control's view, id and tag.
    ///@{
    virtual int GetViewId() const = 0;
    virtual int GetControlId() const = 0;
    virtual QString GetTag() const = 0;
    ///@}
    /// The new bit mask.
    virtual quint32 GetValue() const = 0;
    /// The raiser's own verdict on the mask (its validator's result; true without one).
    virtual bool IsValid() const = 0;

protected:
    CBitEnumSetEvent() : CUIEventBase(kKind) {}
};

/// The event as the library raises it, on the raiser's stack; a control of a component's own
/// raises it the same way, through IUIController::FireEvent.
class TAVRIK_UI_EXPORT CBitEnumSetEventImpl : public CBitEnumSetEvent {
public:
    /// The raising control's view, id and tag, the new mask and its verdict.
    CBitEnumSetEventImpl(int viewId, int controlId, const QString& tag, quint32 value, bool valid)
        : m_viewId(viewId), m_controlId(controlId), m_tag(tag), m_value(value), m_valid(valid) {}

    // Picks the callback method by the event's own type and passes its answer back to the raiser.
    bool Accept(IUIEventCallback& callback) override { return callback.OnBitEnumSetEvent(*this); }
    int GetViewId() const override { return m_viewId; }
    int GetControlId() const override { return m_controlId; }
    QString GetTag() const override { return m_tag; }
    quint32 GetValue() const override { return m_value; }
    bool IsValid() const override { return m_valid; }

private:
    int m_viewId;
    int m_controlId;
    QString m_tag;
    quint32 m_value;
    bool m_valid;
};

}  // namespace tavrik
