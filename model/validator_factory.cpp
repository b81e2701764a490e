#include "tavrik/model/validator_factory.h"

#include "tavrik/common/string_utils.h"
#include "tavrik/common/xml.h"
#include "tavrik/model/custom_validator_factory.h"
#include "tavrik/model/validator_numeric_range.h"
#include "tavrik/model/validator_numeric_range_base16.h"
#include "tavrik/model/validator_numeric_range_base2.h"
#include "tavrik/model/validator_numeric_range_double.h"
#include "tavrik/model/validator_numeric_range_unsigned.h"

namespace tavrik {

namespace {

// What "./@name" selects, read directly: every control of a view reads these, and a
// compiled selection costs more than the walk over an element's few attributes. An
// unprefixed name is the attribute of that name in no namespace either way.
QString AttributeOf(const XmlNode& element, const char* name) {
    return element.Attribute(QLatin1String(name));
}

// What "./Validator" selects: the first child element of that name in no namespace.
XmlNode ValidatorElementOf(const XmlNode& description) {
    for (const XmlNode& child : description.ChildElements())
        if (child.LocalName() == QLatin1String("Validator") && child.NamespaceUri().isEmpty())
            return child;
    return {};
}

std::unique_ptr<IValidator> CreateBuiltIn(const XmlNode& validator, const QString& type,
                                          ITextResource* textResource) {
    const QString min = AttributeOf(validator, "min");
    const QString max = AttributeOf(validator, "max");

    if (type == QLatin1String("numericRange")) {
        const QString editFormat = AttributeOf(validator.Parent(), "editFormat");
        if (editFormat == QLatin1String("%b"))
            return std::make_unique<CValidatorNumericRangeBase2>(min, max, textResource);
        const QString step = AttributeOf(validator, "step");
        const QString valueType = AttributeOf(validator.Parent(), "valueType");
        if (StartsWith(valueType, QStringLiteral("EUInt")))
            return std::make_unique<CValidatorNumericRangeUnsigned>(min, max, step, textResource);
        return std::make_unique<CValidatorNumericRange>(min, max, step, textResource);
    }
    if (type == QLatin1String("numericRange_double"))
        return std::make_unique<CValidatorNumericRange_double>(min, max, textResource, QString());
    if (type == QLatin1String("numericRange_Hexa") || type == QLatin1String("numericRange_hex"))
        return std::make_unique<CValidatorNumericRangeBase16>(min, max, textResource);
    if (type == QLatin1String("numericRange_bin"))
        return std::make_unique<CValidatorNumericRangeBase2>(min, max, textResource);
    return nullptr;
}

bool IsBuiltInType(const QString& type) {
    return type == QLatin1String("numericRange") || type == QLatin1String("numericRange_double") ||
           type == QLatin1String("numericRange_Hexa") ||
           type == QLatin1String("numericRange_hex") || type == QLatin1String("numericRange_bin");
}

}  // namespace

std::unique_ptr<IValidator> CreateValidator(const XmlNode& controlDescription,
                                            ITextResource* textResource,
                                            ICustomValidatorFactory* custom) {
    // A description the factory cannot read, or a bound that does not convert, leaves the
    // control without a validator rather than failing the control.
    try {
        if (controlDescription.IsNull()) return nullptr;
        const XmlNode validator = ValidatorElementOf(controlDescription);
        if (validator.IsNull()) return nullptr;
        const QString type = AttributeOf(validator, "type");
        if (IsBuiltInType(type)) return CreateBuiltIn(validator, type, textResource);
        if (!custom) return nullptr;
        return custom->CreateValidator(controlDescription, textResource);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace tavrik
