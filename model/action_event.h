// A command: an action-area button, a toolbar command, a button or image control click.
#pragma once

#include "tavrik/model/ui_event_base.h"
#include "tavrik/model/ui_event_callback.h"

#include <QString>

namespace tavrik {

class CActionEvent : public CUIEventBase {
public:
    static constexpr int kKind = 3;
    // Check states of a toolbar command.
    static constexpr int kCheckStateChecked = 0;
    static constexpr int kCheckStateUnchecked = 1;
    static constexpr int kCheckStateNotCheckable = 2;

    virtual int GetActionId() const = 0;
    virtual int GetCheckState() const = 0;
    virtual void SetCheckState(int checkState) = 0;
    // The raising button control's tag; empty for every other raiser.
    virtual QString GetTag() const = 0;

protected:
    CActionEvent() : CUIEventBase(kKind) {}
};

class CActionEventImpl : public CActionEvent {
public:
    explicit CActionEventImpl(int actionId, int checkState = kCheckStateNotCheckable)
        : m_actionId(actionId), m_checkState(checkState) {}

    bool Accept(IUIEventCallback& callback) override { return callback.OnActionEvent(*this); }
    int GetActionId() const override { return m_actionId; }
    int GetCheckState() const override { return m_checkState; }
    void SetCheckState(int checkState) override { m_checkState = checkState; }
    QString GetTag() const override { return m_tag; }
    void SetTag(const QString& tag) { m_tag = tag; }

private:
    int m_actionId;
    int m_checkState;
    QString m_tag;
};

}  // namespace tavrik
