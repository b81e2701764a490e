#pragma once

#include "tavrik/tavrik_ui_export.h"

#include <memory>

namespace tavrik {

class IApplicationView;
class IFdtControl;
class IUIController;
class XmlNode;

/// Lets an application supply controls for types the built-in control factory does not know.
/// A component sets it on the controller (IUIController::SetCustomControlFactory), which
/// does not own it; the control factory asks it for each element it does not know itself.
class TAVRIK_UI_EXPORT ICustomControlFactory {
public:
    virtual ~ICustomControlFactory() = default;
    /// A new control for the control description element, or null when this factory has none.
    /// The caller owns the control.
    virtual std::unique_ptr<IFdtControl> CreateControl(const XmlNode& controlDescription,
                                                       IApplicationView* owner,
                                                       IUIController* controller) = 0;
};

}  // namespace tavrik
