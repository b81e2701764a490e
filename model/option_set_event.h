#pragma once

#include "tavrik/model/choice.h"
#include "tavrik/model/ui_event_base.h"
#include "tavrik/model/ui_event_callback.h"
#include "tavrik/tavrik_ui_export.h"

#include <QString>

namespace tavrik {

/// An option control's choice changed. Handled by IUIEventCallback::OnOptionSetEvent.
class TAVRIK_UI_EXPORT COptionSetEvent : public CUIEventBase {
public:
    /// The event's kind (CUIEventBase::GetKind).
    static constexpr int kKind = 12;

    /// The raising control's view, id and tag.
    ///@{
    virtual int GetViewId() const = 0;
    virtual int GetControlId() const = 0;
    virtual QString GetTag() const = 0;
    ///@}
    /// The chosen entry; the list's empty entry when nothing is chosen.
    virtual CChoice GetSelectedEntry() const = 0;

protected:
    // Protected, so just derived classes can build the event, and each of them reports kind 12.
    COptionSetEvent() : CUIEventBase(kKind) {}
};

/// The event as the library raises it, on the raiser's stack; a control of a component's own
/// raises it the same way, through IUIController::FireEvent.
class TAVRIK_UI_EXPORT COptionSetEventImpl : public COptionSetEvent {
public:
    /// The raising control's view, id and tag and the chosen entry.
    COptionSetEventImpl(int viewId, int controlId, const QString& tag, const CChoice& selected)
        : m_viewId(viewId), m_controlId(controlId), m_tag(tag), m_selected(selected) {}

    // The object is passed as COptionSetEvent, so the handler's reference is valid only as long as
    // the raiser's event lives; the getters return values that may be kept.
    bool Accept(IUIEventCallback& callback) override { return callback.OnOptionSetEvent(*this); }
    int GetViewId() const override { return m_viewId; }
    int GetControlId() const override { return m_controlId; }
    QString GetTag() const override { return m_tag; }
    CChoice GetSelectedEntry() const override { return m_selected; }

private:
    int m_viewId;
    int m_controlId;
    QString m_tag;
    CChoice m_selected;
};

}  // namespace tavrik
