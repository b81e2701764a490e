// Lets an application supply validators for types the built-in factory does not know.
#pragma once

#include "tavrik/model/validator.h"

#include <memory>

namespace tavrik {

class ITextResource;
class XmlNode;

class ICustomValidatorFactory {
public:
    virtual ~ICustomValidatorFactory() = default;
    // A validator for the control description element, or null when this factory has none.
    virtual std::unique_ptr<IValidator> CreateValidator(const XmlNode& controlDescription,
                                                        ITextResource* textResource) = 0;
};

}  // namespace tavrik
