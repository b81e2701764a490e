#pragma once

#include "tavrik/tavrik_ui_export.h"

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

/// The hub of the UI library: owns the registered views, routes UI events to the edit model
/// and DTM updates to areas and views, and hands out the frame areas, the text resource and
/// the editing permission. Unregistered view ids and missing collaborators are never errors.
/// The edit model, the views and the controls call it; the library implements it and a
/// component never derives from it.
class TAVRIK_UI_EXPORT IUIController {
public:
    virtual ~IUIController() = default;

    /// Passes the event to the edit model's ProcessEvent; false without an edit model. Raised
    /// by controls and views on the GUI thread, from the event's own stack frame.
    virtual bool FireEvent(CUIEventBase& event) = 0;
    /// Shows the view; an unregistered id first gives the edit model a view request.
    virtual void ActivateView(int viewId) = 0;
    /// The same as SetViewData.
    virtual void UpdateViewData(int viewId, const QString& controlDataXml) = 0;
    /// Hands a ControlData document to the registered view; an unknown id does nothing.
    virtual void SetViewData(int viewId, const QString& controlDataXml) = 0;
    /// Builds the views and navigation entries of a layout description; nothing without a
    /// navigation area or for an empty text. An element that cannot be built stops the load:
    /// the view area and the tavrik.layout warning tell why (as ReportLayoutProblem), then
    /// CLayoutDescriptionError is raised with the element's line; what was built stays.
    virtual void LoadLayoutDescription(const QString& layoutXml) = 0;
    /// Ownership passes to the controller only when this answers true; on false (the id is
    /// taken) the caller still owns the view and must dispose of it.
    virtual bool AddView(int viewId, IApplicationView* view) = 0;
    /// Every view window is created as a child of this window; null before the frame is laid.
    virtual QWidget* GetViewParentWindow() = 0;
    /// Destroys every registered view and empties the registry.
    virtual void RemoveAllViews() = 0;
    /// Destroys the view's window and deletes the view; leaves the registry alone, so it is
    /// meant for a view that AddView refused or that was never added.
    virtual void DestroyView(IApplicationView* view) = 0;
    /// Takes the view out of the registry and destroys it; an unknown id does nothing.
    virtual void RemoveView(int viewId) = 0;
    /// The id of the view shown; -1 before the first activation.
    virtual int GetActiveViewId() = 0;
    /// The frame areas; null when not attached. The frame owns them: never delete one.
    ///@{
    virtual IIdentificationArea* GetIdentificationArea() = 0;
    virtual IActionArea* GetActionArea() = 0;
    virtual IStatusArea* GetStatusArea() = 0;
    virtual IToolbarArea* GetToolbarArea() = 0;
    virtual INavigationArea* GetNavigationArea() = 0;
    ///@}
    /// The registered view; null for an unregistered id. The controller keeps ownership.
    virtual IApplicationView* GetView(int viewId) = 0;
    /// Hides (true) or shows (false) a frame area; the frame lays out again when the event loop
    /// comes round. Nothing when the area is not attached.
    ///@{
    virtual void HideActionArea(bool hide) = 0;
    virtual void HideToolbarArea(bool hide) = 0;
    virtual void HideStatusArea(bool hide) = 0;
    ///@}
    /// Shows the views alone (true) or beside the navigation tree (false); nothing without an
    /// edit model.
    virtual void HideNavigationArea(bool hide) = 0;
    /// True when HideNavigationArea(true) left the views alone.
    virtual bool IsNavigationAreaHidden() = 0;
    /// Whether the DTM granted this user interface the right to change data, as it answered
    /// the registration; set by the component's DTM link, read by the edit model.
    ///@{
    virtual bool IsAccessGranted() = 0;
    virtual void SetAccessGranted(bool granted) = 0;
    ///@}
    /// Whether the DTM's information enables the DTM's own (private) dialogs, such as help;
    /// set by the component's DTM link, read by the edit model.
    ///@{
    virtual bool IsPrivateDialogEnabled() = 0;
    virtual void SetPrivateDialogEnabled(bool enabled) = 0;
    ///@}
    /// Where the frame puts the splitter between navigation tree and views when it lays out
    /// first, in pixels from the left; -1, the default, puts it in the middle. A splitter
    /// ratio other than 0 wins over it. Set by the edit model while it creates its views;
    /// later calls move nothing.
    virtual void SetSplitterPosition(int position) = 0;
    /// Where the frame puts the splitter when it lays out first, as a share of the frame's
    /// width: 0.25 gives the navigation tree a quarter and the views the rest; 0, the
    /// default, leaves it to SetSplitterPosition. The splitter keeps the share when the
    /// window is resized. A layout description whose root element has a splitterRatio
    /// attribute sets it while it loads (LoadLayoutDescription), as a call would; call it
    /// from CreateViews, before or after the load, whichever should win. Later calls move
    /// nothing.
    virtual void SetSplitterRatio(double ratio) = 0;
    /// Passes a help request to the edit model. origin: -1 the action area, -2 the navigation
    /// area, otherwise a view id.
    virtual void ShowHelp(int origin, quint32 helpContextId) = 0;
    /// The DTM's user level. Views are refreshed only when the level really changes (exact
    /// comparison).
    virtual void SetUserLevel(const QString& userLevel) = 0;
    /// The user level last set; empty before the DTM told one.
    virtual QString GetUserLevel() = 0;
    /// Whether the user may edit: the edit model's answer; true without an edit model. Controls
    /// ask it whenever they refresh their enabled state.
    virtual bool IsEditingAllowed() = 0;
    /// Tells every registered view that the user level changed, so that each refreshes what
    /// the user may edit.
    virtual void NotifyUserLevelChanged() = 0;
    /// The ProgID of the component this controller serves, as the DTM link set it.
    ///@{
    virtual void SetProgId(const QString& progId) = 0;
    virtual QString GetProgId() = 0;
    ///@}
    /// A view's aggregated indicator state changed: the navigation entry and the edit model
    /// hear of it. Called by the view.
    virtual void NotifyViewStateChanged(int viewId) = 0;
    /// The text resource every view, control and validator takes its words from; not owned,
    /// may be null.
    ///@{
    virtual void SetTextResource(ITextResource* textResource) = 0;
    virtual ITextResource* GetTextResource() = 0;
    ///@}
    /// true: DTM updates reach every view; false: only the active one.
    virtual void SetUpdateAllViews(bool updateAllViews) = 0;
    /// True while FireEvent runs (a nested call clears it on its return).
    virtual bool IsEventInProgress() = 0;
    /// The factories asked for control and validator types the library does not know.
    /// Neither factory is owned; both may be null.
    ///@{
    virtual ICustomValidatorFactory* GetCustomValidatorFactory() = 0;
    virtual void SetCustomValidatorFactory(ICustomValidatorFactory* factory) = 0;
    virtual ICustomControlFactory* GetCustomControlFactory() = 0;
    virtual void SetCustomControlFactory(ICustomControlFactory* factory) = 0;
    ///@}
    /// The folder relative image paths of the layout description are joined to: the
    /// component's folder; empty: the library's own folder.
    // Later than the operations above, so that their slots stay where they were.
    virtual QString GetComponentFolder() const { return {}; }
    /// The file the texts given to LoadLayoutDescription were read from, so that a load that
    /// stops tells "FILE:LINE"; empty (the default): "layout description:LINE".
    virtual void SetLayoutDescriptionFile(const QString& file) { static_cast<void>(file); }
    /// Tells why a layout description did not load (a file that cannot be read, ...): the view
    /// area shows "FILE:LINE: error: reason" (line 0: "FILE: error: reason"; empty file:
    /// "layout description") and the same goes to the tavrik.layout logging category.
    virtual void ReportLayoutProblem(const QString& file, int line, const QString& reason) {
        static_cast<void>(file);
        static_cast<void>(line);
        static_cast<void>(reason);
    }
};

}  // namespace tavrik
