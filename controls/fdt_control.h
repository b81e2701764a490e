#pragma once

#include "tavrik/tavrik_ui_export.h"

#include <QString>

class QIcon;
class QWidget;

namespace tavrik {

class XmlNode;

/// One control of an application view: a small group of child windows of the view's panel
/// bound by its tag to the ControlData element the edit model delivers. The view owns its
/// controls and deletes them through this interface after Destroy. A control of a
/// component's own (ICustomControlFactory) derives from CFdtControlBase.
class TAVRIK_UI_EXPORT IFdtControl {
public:
    virtual ~IFdtControl() = default;

    /// Creates the control's windows as children of the view's window; called once.
    virtual void Create() = 0;
    /// Destroys every window of the control; the control itself lives on.
    virtual void Destroy() = 0;
    /// The label text, or the single window's text for the types without a label.
    virtual void SetLabel(const QString& label) = 0;
    /// The element name the control was described with ("FdtTextControl", ...).
    virtual QString GetTypeName() = 0;
    /// The id the layout description gave the control, unique in its view.
    virtual int GetControlId() = 0;
    /// The tag that binds the control to its ControlData element.
    virtual QString GetTag() = 0;
    /// The id of the view the control belongs to, carried by the events it raises.
    virtual void SetViewId(int viewId) = 0;
    /// Applies one ControlData element; the node is valid only during the call.
    virtual void Update(const XmlNode& controlData) = 0;
    /// The current IndicatorState (model/indicator_state.h).
    virtual int GetIndicatorState() = 0;
    /// Re-applies the input element's enabled (or read-only) state from IsEditable.
    virtual void RefreshEnabledState() = 0;
    /// The control's own enabled flag and the controller's editing permission together.
    virtual bool IsEditable() = 0;
    /// Shows the icon in the indicator window (a null icon clears it); does nothing when the
    /// window is gone.
    virtual void ShowIndicatorIcon(QWidget* window, const QIcon& icon) = 0;
};

}  // namespace tavrik
