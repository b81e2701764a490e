#pragma once

#include "tavrik/tavrik_ui_export.h"

#include <QString>

#include <memory>

namespace tavrik {

class IUIEventCallback;

/// A UI event: built on the raiser's stack, handed through the controller to the edit model,
/// which dispatches it to the handler of its kind. A handler that rejects the value marks the
/// event failed with a message; the raiser then shows that message as its control's error.
/// Not copied or kept beyond the FireEvent that carries it.
class TAVRIK_UI_EXPORT CUIEventBase {
public:
    /// Events are destroyed where they were raised.
    virtual ~CUIEventBase();
    /// Calls the handler of this event's kind and answers its "handled".
    virtual bool Accept(IUIEventCallback& callback) = 0;

    /// The event's kind: each event class's kKind.
    int GetKind() const;
    /// True once a handler called SetFailed.
    bool IsFailed() const;
    /// The handler's message when the event failed, else empty.
    QString GetFailureText() const;
    /// An empty message still fails the event: the control shows its error with no tooltip.
    void SetFailed(const QString& message);

protected:
    /// For the event classes, each with its kind.
    explicit CUIEventBase(int kind);
    /// Copies kind, failure and message, for the event classes' own copies.
    ///@{
    CUIEventBase(const CUIEventBase& other);
    CUIEventBase& operator=(const CUIEventBase& other);
    ///@}

private:
    // An event raised by a component's own control reaches the library, and one the library
    // raises reaches the component: what both read lives behind this pointer, so that the
    // event's layout is the same on either side whatever version each was built with.
    class Private;
    std::unique_ptr<Private> d;
};

}  // namespace tavrik
