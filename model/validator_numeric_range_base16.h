// Unsigned 32-bit input written in hexadecimal (with or without "0x"), checked against a range.
#pragma once

#include "tavrik/model/validator_numeric_range_template.h"

namespace tavrik {

class CValidatorNumericRangeBase16 : public TValidatorNumericRange<quint32> {
public:
    // The bounds are read in automatic base ("0x" hexadecimal, a leading "0" octal, else
    // decimal); an empty bound keeps the full unsigned 32-bit range. A bound that does not
    // convert raises its conversion error.
    CValidatorNumericRangeBase16(const QString& min, const QString& max,
                                 ITextResource* textResource);

protected:
    quint32 Parse(const QString& text, int radix) const override;
    // Bounds are shown in decimal whatever base the input is read in.
    QString Format(quint32 value, int radix) const override;
};

}  // namespace tavrik
