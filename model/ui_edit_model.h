#pragma once

#include "tavrik/common/com.h"
#include "tavrik/model/internal_update_ui.h"
#include "tavrik/tavrik_ui_export.h"

#include <QString>

namespace tavrik {

class CUIEventBase;
class ITextResource;
class IUIController;

/// The application logic behind the generic UI: it receives the UI events, help requests and
/// DTM updates, creates the views, and decides whether the user may edit and whether the UI
/// may be released. The component's DTM link calls it, in the order of the operations below;
/// a component derives its edit model from CEditModelBase rather than from this interface.
class TAVRIK_UI_EXPORT IUIEditModel : public IInternalUpdateUI {
public:
    /// Queries the DTM for its private interfaces and keeps the link context. A DTM that lacks
    /// an interface is normal; any other query failure is raised as ComError. The DTM
    /// reference is the caller's and is released on return.
    virtual void Initialize(IUIController* controller, ITextResource* textProvider,
                            ComPtr<IUnknown> dtm, const QString& invokeId,
                            const QString& progId) = 0;
    /// Creates the views and loads the layout description, once, after Initialize and
    /// SetFunctionCall; the frame is laid out after it returns.
    virtual void CreateViews() = 0;
    /// Lets go of every DTM interface the model holds; called once the UI may be released.
    /// The model must not call the DTM afterwards.
    virtual void ReleaseDtm() = 0;
    /// Dispatches the event to the handler of its kind; answers "handled".
    virtual bool ProcessEvent(CUIEventBase& event) = 0;
    /// origin: -1 the action area, -2 the navigation area, otherwise the requesting view's id.
    virtual void ShowHelp(int origin, quint32 helpContextId) = 0;
    /// The function call document (XML) the DTM started this user interface with; empty for
    /// none. Called before CreateViews.
    virtual void SetFunctionCall(const QString& functionCall) = 0;
    /// The user level of the DTM information, each time it is read.
    virtual void SetUserLevel(const QString& userLevel) = 0;
    /// Whether the user may change data now; the controller asks it for every control.
    virtual bool IsEditingAllowed() = 0;
    /// false vetoes the release of the UI; a throw counts as true.
    virtual bool CanRelease() = 0;
    /// A view's aggregated indicator state changed (IUIController::NotifyViewStateChanged).
    virtual void OnViewStateChanged(int viewId) = 0;
};

}  // namespace tavrik
