#pragma once

#include "tavrik/model/ui_event_base.h"
#include "tavrik/model/ui_event_callback.h"
#include "tavrik/tavrik_ui_export.h"

#include <QString>

namespace tavrik {

/// A text control or IP address control committed a new text. Handled by
/// IUIEventCallback::OnTextDataSetEvent; a handler that rejects the text fails the event.
class TAVRIK_UI_EXPORT CTextDataSetEvent : public CUIEventBase {
public:
    /// The event's kind (CUIEventBase::GetKind).
    static constexpr int kKind = 2;

    /// The raising control's view, id and tag.
    ///@{
    virtual int GetViewId() const = 0;
    virtual int GetControlId() const = 0;
    virtual QString GetTag() const = 0;
    ///@}
    /// The text as typed.
    virtual QString GetText() const = 0;
    /// The raiser's own verdict (its validator's result).
    virtual bool IsValid() const = 0;

protected:
    CTextDataSetEvent() : CUIEventBase(kKind) {}
};

/// The event as the library raises it, on the raiser's stack; a control of a component's own
/// raises it the same way, through IUIController::FireEvent.
class TAVRIK_UI_EXPORT CTextDataSetEventImpl : public CTextDataSetEvent {
public:
    /// The raising control's view, id and tag, the text and its verdict.
    CTextDataSetEventImpl(int viewId, int controlId, const QString& tag, const QString& text,
                          bool valid)
        : m_viewId(viewId), m_controlId(controlId), m_tag(tag), m_text(text), m_valid(valid) {}

    bool Accept(IUIEventCallback& callback) override { return callback.OnTextDataSetEvent(*this); }
    int GetViewId() const override { return m_viewId; }
    int GetControlId() const override { return m_controlId; }
    QString GetTag() const override { return m_tag; }
    QString GetText() const override { return m_text; }
    // An event with false reaches the handler like any other, so a handler checks this before
    // using the text. It is unrelated to IsFailed, which the handler sets.
    bool IsValid() const override { return m_valid; }

private:
    int m_viewId;
    int m_controlId;
    QString m_tag;
    QString m_text;
    bool m_valid;
};

}  // namespace tavrik
