// The application logic behind the generic UI: it receives the UI events, help requests and
// DTM updates, creates the views, and decides whether the user may edit and whether the UI
// may be released.
#pragma once

#include "tavrik/common/com.h"
#include "tavrik/model/internal_update_ui.h"

#include <QString>

namespace tavrik {

class CUIEventBase;
class ITextResource;
class IUIController;

class IUIEditModel : public IInternalUpdateUI {
public:
    // Queries the DTM for its private interfaces and keeps the link context. A DTM that lacks
    // an interface is normal; any other query failure is raised as ComError. The DTM
    // reference is the caller's and is released on return.
    virtual void Initialize(IUIController* controller, ITextResource* textProvider,
                            ComPtr<IUnknown> dtm, const QString& invokeId,
                            const QString& progId) = 0;
    virtual void CreateViews() = 0;
    virtual void ReleaseDtm() = 0;
    // Dispatches the event to the handler of its kind; answers "handled".
    virtual bool ProcessEvent(CUIEventBase& event) = 0;
    // origin: -1 the action area, -2 the navigation area, otherwise the requesting view's id.
    virtual void ShowHelp(int origin, quint32 helpContextId) = 0;
    virtual void SetFunctionCall(const QString& functionCall) = 0;
    virtual void SetUserLevel(const QString& userLevel) = 0;
    virtual bool IsEditingAllowed() = 0;
    // false vetoes the release of the UI.
    virtual bool CanRelease() = 0;
    virtual void OnViewStateChanged(int viewId) = 0;
};

}  // namespace tavrik
