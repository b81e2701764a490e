// A UI event: built on the raiser's stack, handed through the controller to the edit model,
// which dispatches it to the handler of its kind. A handler that rejects the value marks the
// event failed with a message; the raiser then shows that message as its control's error.
#pragma once

#include <QString>

namespace tavrik {

class IUIEventCallback;

class CUIEventBase {
public:
    virtual ~CUIEventBase() = default;
    // Calls the handler of this event's kind and answers its "handled".
    virtual bool Accept(IUIEventCallback& callback) = 0;

    int GetKind() const { return m_kind; }
    bool IsFailed() const { return m_failed; }
    // The handler's message when the event failed, else empty.
    QString GetFailureText() const { return m_failed ? m_message : QString(); }
    // An empty message still fails the event: the control shows its error with no tooltip.
    void SetFailed(const QString& message) {
        m_failed = true;
        m_message = message;
    }

protected:
    explicit CUIEventBase(int kind) : m_kind(kind) {}
    CUIEventBase(const CUIEventBase&) = default;
    CUIEventBase& operator=(const CUIEventBase&) = default;

private:
    int m_kind;
    bool m_failed = false;
    QString m_message;
};

}  // namespace tavrik
