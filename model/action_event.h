#pragma once

#include "tavrik/model/ui_event_base.h"
#include "tavrik/model/ui_event_callback.h"
#include "tavrik/tavrik_ui_export.h"

#include <QString>

namespace tavrik {

/// A command: an action-area button, a toolbar command, a button or image control click.
/// Handled by IUIEventCallback::OnActionEvent.
class TAVRIK_UI_EXPORT CActionEvent : public CUIEventBase {
public:
    /// The event's kind (CUIEventBase::GetKind).
    static constexpr int kKind = 3;
    /// Check states of a toolbar command.
    ///@{
    static constexpr int kCheckStateChecked = 0;
    static constexpr int kCheckStateUnchecked = 1;
    static constexpr int kCheckStateNotCheckable = 2;
    ///@}

    /// The id of the button, command or control action the user triggered.
    virtual int GetActionId() const = 0;
    /// The toolbar command's check state after the click; kCheckStateNotCheckable for
    /// every other raiser.
    ///@{
    virtual int GetCheckState() const = 0;
    virtual void SetCheckState(int checkState) = 0;
    ///@}
    /// The raising button control's tag; empty for every other raiser.
    virtual QString GetTag() const = 0;

protected:
    CActionEvent() : CUIEventBase(kKind) {}
};

/// The action event as the library raises it, on the raiser's stack; a control of a
/// component's own raises it the same way, through IUIController::FireEvent.
class TAVRIK_UI_EXPORT CActionEventImpl : public CActionEvent {
public:
    /// A command with its check state (a toolbar command's), and no tag.
    explicit CActionEventImpl(int actionId, int checkState = kCheckStateNotCheckable)
        : m_actionId(actionId), m_checkState(checkState) {}

    bool Accept(IUIEventCallback& callback) override { return callback.OnActionEvent(*this); }
    int GetActionId() const override { return m_actionId; }
    int GetCheckState() const override { return m_checkState; }
    void SetCheckState(int checkState) override { m_checkState = checkState; }
    QString GetTag() const override { return m_tag; }
    /// The raising button control's tag, set before the event is fired.
    void SetTag(const QString& tag) { m_tag = tag; }

private:
    int m_actionId;
    int m_checkState;
    QString m_tag;
};

}  // namespace tavrik
