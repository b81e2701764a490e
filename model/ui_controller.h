// The hub of the UI library: owns the registered views, routes UI events to the edit model
// and DTM updates to areas and views, and hands out the frame areas, the text resource and
// the editing permission. Unregistered view ids and missing collaborators are never errors.
#pragma once

#include <QString>

class QWidget;

namespace tavrik {

class CUIEventBase;
class IActionArea;
class IApplicationView;
class ICustomControlFactory;
class ICustomValidatorFactory;
class IIdentificationArea;
class INavigationArea;
class IStatusArea;
class ITextResource;
class IToolbarArea;

class IUIController {
public:
    virtual ~IUIController() = default;

    // Passes the event to the edit model's ProcessEvent; false without an edit model.
    virtual bool FireEvent(CUIEventBase& event) = 0;
    // Shows the view; an unregistered id first gives the edit model a view request.
    virtual void ActivateView(int viewId) = 0;
    virtual void UpdateViewData(int viewId, const QString& controlDataXml) = 0;
    virtual void SetViewData(int viewId, const QString& controlDataXml) = 0;
    virtual void LoadLayoutDescription(const QString& layoutXml) = 0;
    // Ownership passes to the controller only when this answers true; on false (the id is
    // taken) the caller still owns the view and must dispose of it.
    virtual bool AddView(int viewId, IApplicationView* view) = 0;
    // Every view window is created as a child of this window.
    virtual QWidget* GetViewParentWindow() = 0;
    virtual void RemoveAllViews() = 0;
    // Destroys the view's window and deletes the view; leaves the registry alone.
    virtual void DestroyView(IApplicationView* view) = 0;
    virtual void RemoveView(int viewId) = 0;
    // -1 before the first activation.
    virtual int GetActiveViewId() = 0;
    // The frame areas; null when not attached.
    virtual IIdentificationArea* GetIdentificationArea() = 0;
    virtual IActionArea* GetActionArea() = 0;
    virtual IStatusArea* GetStatusArea() = 0;
    virtual IToolbarArea* GetToolbarArea() = 0;
    virtual INavigationArea* GetNavigationArea() = 0;
    // Null for an unregistered id.
    virtual IApplicationView* GetView(int viewId) = 0;
    virtual void HideActionArea(bool hide) = 0;
    virtual void HideToolbarArea(bool hide) = 0;
    virtual void HideStatusArea(bool hide) = 0;
    virtual void HideNavigationArea(bool hide) = 0;
    virtual bool IsNavigationAreaHidden() = 0;
    virtual bool IsAccessGranted() = 0;
    virtual void SetAccessGranted(bool granted) = 0;
    virtual bool IsPrivateDialogEnabled() = 0;
    virtual void SetPrivateDialogEnabled(bool enabled) = 0;
    virtual void SetSplitterPosition(int position) = 0;
    virtual void SetSplitterRatio(double ratio) = 0;
    // origin: -1 the action area, -2 the navigation area, otherwise a view id.
    virtual void ShowHelp(int origin, quint32 helpContextId) = 0;
    // Views are refreshed only when the level really changes (exact comparison).
    virtual void SetUserLevel(const QString& userLevel) = 0;
    virtual QString GetUserLevel() = 0;
    // The edit model's answer; true without an edit model.
    virtual bool IsEditingAllowed() = 0;
    virtual void NotifyUserLevelChanged() = 0;
    virtual void SetProgId(const QString& progId) = 0;
    virtual QString GetProgId() = 0;
    // A view's aggregated indicator state changed.
    virtual void NotifyViewStateChanged(int viewId) = 0;
    virtual void SetTextResource(ITextResource* textResource) = 0;
    virtual ITextResource* GetTextResource() = 0;
    // true: DTM updates reach every view; false: only the active one.
    virtual void SetUpdateAllViews(bool updateAllViews) = 0;
    // True while FireEvent runs (a nested call clears it on its return).
    virtual bool IsEventInProgress() = 0;
    // Neither factory is owned; both may be null.
    virtual ICustomValidatorFactory* GetCustomValidatorFactory() = 0;
    virtual void SetCustomValidatorFactory(ICustomValidatorFactory* factory) = 0;
    virtual ICustomControlFactory* GetCustomControlFactory() = 0;
    virtual void SetCustomControlFactory(ICustomControlFactory* factory) = 0;
    // The folder relative image paths of the layout description are joined to: the
    // component's folder; empty: the library's own folder. Later than the operations above,
    // so that their slots stay where they were.
    virtual QString GetComponentFolder() const { return {}; }
};

}  // namespace tavrik
