// Builds the validator described by the first Validator child of a control description.
#pragma once

#include "tavrik/model/validator.h"

#include <memory>

namespace tavrik {

class ICustomValidatorFactory;
class ITextResource;
class XmlNode;

// Null when there is no Validator child, when its type is unknown and no custom factory
// supplies one, or when anything in the description cannot be read or converted; the
// control then accepts any text. The caller owns the result.
std::unique_ptr<IValidator> CreateValidator(const XmlNode& controlDescription,
                                            ITextResource* textResource,
                                            ICustomValidatorFactory* custom);

}  // namespace tavrik
