// Unsigned 64-bit decimal input checked against a range and an optional step.
#pragma once

#include "tavrik/model/validator_numeric_range_template.h"

namespace tavrik {

class CValidatorNumericRangeUnsigned : public TValidatorNumericRange<quint64> {
public:
    // Bounds and step are read as decimal input is; an empty text keeps the full range and
    // no step rule. A text that does not convert raises its conversion error.
    CValidatorNumericRangeUnsigned(const QString& min, const QString& max, const QString& step,
                                   ITextResource* textResource);

protected:
    quint64 Parse(const QString& text, int radix) const override;
    QString Format(quint64 value, int radix) const override;
};

}  // namespace tavrik
