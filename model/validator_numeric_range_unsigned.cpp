/*
 * Supplies the shared range-and-step check with strict decimal reading and writing for 64-bit
 * unsigned values; bounds and step pass through the same parser as the input.
 */
#include "tavrik/model/validator_numeric_range_unsigned.h"

#include "tavrik/model/value_conversion.h"

#include <limits>

namespace tavrik {

namespace {

// Only a truly empty text takes the fallback; a lone blank reaches ParseUInt64 and throws
// InputEmptyError.
quint64 ValueOr(const QString& text, quint64 fallback) {
    return text.isEmpty() ? fallback : ParseUInt64(text);
}

}  // namespace

CValidatorNumericRangeUnsigned::CValidatorNumericRangeUnsigned(const QString& min,
                                                               const QString& max,
                                                               const QString& step,
                                                               ITextResource* textResource)
    : TValidatorNumericRange<quint64>(
          textResource, ValueOr(min, std::numeric_limits<quint64>::min()),
          ValueOr(max, std::numeric_limits<quint64>::max()), ValueOr(step, 0), 10) {}

// "-0" and 18446744073709551616 both throw here, and Validate catches that as a failed input.
quint64 CValidatorNumericRangeUnsigned::Parse(const QString& text, int /*radix*/) const {
    return ParseUInt64(text);
}

QString CValidatorNumericRangeUnsigned::Format(quint64 value, int /*radix*/) const {
    return FormatUInt64(value);
}

}  // namespace tavrik
