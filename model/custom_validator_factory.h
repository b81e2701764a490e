#pragma once

#include "tavrik/model/validator.h"
#include "tavrik/tavrik_ui_export.h"

#include <memory>

namespace tavrik {

class ITextResource;
class XmlNode;

/// Lets an application supply validators for types the built-in factory does not know.
/// A component sets it on the controller (IUIController::SetCustomValidatorFactory), which
/// does not own it; the validator factory asks it for each type it does not know itself.
class TAVRIK_UI_EXPORT ICustomValidatorFactory {
public:
    virtual ~ICustomValidatorFactory() = default;
    /// A validator for the control description element, or null when this factory has none.
    /// The caller owns the validator; the text resource may be null.
    virtual std::unique_ptr<IValidator> CreateValidator(const XmlNode& controlDescription,
                                                        ITextResource* textResource) = 0;
};

}  // namespace tavrik
