#include "model/validator_factory.h"

#include "common/string_utils.h"
#include "common/xml.h"
#include "model/custom_validator_factory.h"
#include "model/validator_numeric_range.h"
#include "model/validator_numeric_range_base16.h"
#include "model/validator_numeric_range_base2.h"
#include "model/validator_numeric_range_double.h"
#include "model/validator_numeric_range_unsigned.h"

namespace tavrik {

namespace {

std::unique_ptr<IValidator> CreateBuiltIn(const XmlNode& validator, const QString& type,
                                          ITextResource* textResource) {
    const QString min = SelectValue(validator, QStringLiteral("./@min"), QString());
    const QString max = SelectValue(validator, QStringLiteral("./@max"), QString());

    if (type == QLatin1String("numericRange")) {
        const QString editFormat =
            SelectValue(validator, QStringLiteral("../@editFormat"), QString());
        if (editFormat == QLatin1String("%b"))
            return std::make_unique<CValidatorNumericRangeBase2>(min, max, textResource);
        const QString step = SelectValue(validator, QStringLiteral("./@step"), QString());
        const QString valueType =
            SelectValue(validator, QStringLiteral("../@valueType"), QString());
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
        const XmlNode validator =
            controlDescription.SelectSingleNode(QStringLiteral("./Validator"));
        if (validator.IsNull()) return nullptr;
        const QString type = SelectValue(validator, QStringLiteral("./@type"), QString());
        if (IsBuiltInType(type)) return CreateBuiltIn(validator, type, textResource);
        if (!custom) return nullptr;
        return custom->CreateValidator(controlDescription, textResource);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace tavrik
