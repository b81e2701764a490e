/*
 * Checks unsigned 32-bit input typed in binary, using the range template with radix 2 and no step.
 */
#include "tavrik/model/validator_numeric_range_base2.h"

#include "tavrik/model/value_conversion.h"

#include <limits>

namespace tavrik {

namespace {

// Base 0 lets the text's prefix choose the base, unlike typed input: a bound "10" means ten, while
// "10" typed by the user means two.
quint32 BoundOr(const QString& text, quint32 fallback) {
    return text.isEmpty() ? fallback : ParseUInt32(text, 0);
}

}  // namespace

CValidatorNumericRangeBase2::CValidatorNumericRangeBase2(const QString& min, const QString& max,
                                                         ITextResource* textResource)
    : TValidatorNumericRange<quint32>(textResource, BoundOr(min, 0),
                                      BoundOr(max, std::numeric_limits<quint32>::max()), 0, 2) {}

quint32 CValidatorNumericRangeBase2::Parse(const QString& text, int radix) const {
    return ParseUInt32(text, radix);
}

// Ignores the radix, so bounds are not shown in binary.
QString CValidatorNumericRangeBase2::Format(quint32 value, int /*radix*/) const {
    return FormatUInt32(value);
}

}  // namespace tavrik
