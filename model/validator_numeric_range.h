// Signed 64-bit decimal input checked against a range and an optional step.
#pragma once

#include "tavrik/model/validator_numeric_range_template.h"

namespace tavrik {

class CValidatorNumericRange : public TValidatorNumericRange<qint64> {
public:
    // Bounds and step are read as decimal input is; an empty text keeps the full range and
    // no step rule. A text that does not convert raises its conversion error.
    CValidatorNumericRange(const QString& min, const QString& max, const QString& step,
                           ITextResource* textResource);

protected:
    qint64 Parse(const QString& text, int radix) const override;
    QString Format(qint64 value, int radix) const override;
};

}  // namespace tavrik
