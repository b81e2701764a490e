#pragma once

#include "tavrik/tavrik_ui_export.h"

#include <QString>

class QWidget;

namespace tavrik {

class IUIController;

/// One page of content in the right-hand pane; the controller keeps views by id and shows
/// one at a time. The layout description parser and the edit model create views; once
/// IUIController::AddView took one, only the controller destroys it.
class TAVRIK_UI_EXPORT IApplicationView {
public:
    virtual ~IApplicationView() = default;
    /// The id the view is registered under.
    virtual int GetViewId() = 0;
    /// The panel window; null once it is gone.
    virtual QWidget* GetWindow() = 0;
    /// True between Activate and Deactivate.
    virtual bool IsActive() = 0;
    /// Called by the controller when it shows the view, and when it shows another one; each
    /// does nothing a second time.
    ///@{
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    ///@}
    /// Applies each ControlData element of the text to the control with the same tag. A view of
    /// a layout description makes its controls when it is first shown; the texts it is given
    /// before are applied then, in the order given.
    virtual void SetViewData(const QString& controlDataXml) = 0;
    /// The controller the view reports to; not owned.
    virtual void SetController(IUIController* controller) = 0;
    /// Sets or removes the tooltip of one of the view's control windows; a null window does
    /// nothing.
    ///@{
    virtual void SetToolTip(QWidget* controlWindow, const QString& text) = 0;
    virtual void RemoveToolTip(QWidget* controlWindow) = 0;
    ///@}
    /// Sums up the controls' indicator states again and tells the controller when the result
    /// changed; controls call it when their own state changes.
    virtual void UpdateIndicatorState() = 0;
    /// The view's aggregated IndicatorState: the highest of its controls'; 0 while a view of a
    /// layout description has not been shown and made its controls.
    virtual int GetIndicatorState() = 0;
    /// A DTM update as the controller hands it on (see IInternalUpdateUI); a view without a
    /// use for it does nothing.
    virtual void UpdateUI(int kind, const QString& xml) = 0;
    /// A ListOfControls document naming the tag of every control of the view (a view not shown
    /// yet makes its controls first).
    virtual QString GetControlList() = 0;
    /// The user level changed: every control refreshes whether it may be edited.
    virtual void OnUserLevelChanged() = 0;
};

/// Deletes the view's window, then the view (while the window exists it may still call into
/// its view). The events Qt still holds for the window's widgets are answered first.
TAVRIK_UI_EXPORT void DestroyApplicationView(IApplicationView* view);

}  // namespace tavrik
