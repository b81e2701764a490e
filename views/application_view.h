// One page of content in the right-hand pane; the controller keeps views by id and shows
// one at a time.
#pragma once

#include <QString>

class QWidget;

namespace tavrik {

class IUIController;

class IApplicationView {
public:
    virtual ~IApplicationView() = default;
    virtual int GetViewId() = 0;
    // The panel window; null once it is gone.
    virtual QWidget* GetWindow() = 0;
    virtual bool IsActive() = 0;
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    // Applies each ControlData element of the text to the control with the same tag.
    virtual void SetViewData(const QString& controlDataXml) = 0;
    virtual void SetController(IUIController* controller) = 0;
    virtual void SetToolTip(QWidget* controlWindow, const QString& text) = 0;
    virtual void RemoveToolTip(QWidget* controlWindow) = 0;
    virtual void UpdateIndicatorState() = 0;
    virtual int GetIndicatorState() = 0;
    virtual void UpdateUI(int kind, const QString& xml) = 0;
    // A ListOfControls document naming the tag of every control of the view.
    virtual QString GetControlList() = 0;
    virtual void OnUserLevelChanged() = 0;
};

// Deletes the view's window, then the view (while the window exists it may still call into
// its view). The events Qt still holds for the window's widgets are answered first.
void DestroyApplicationView(IApplicationView* view);

}  // namespace tavrik
