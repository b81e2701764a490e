/*
 * Supplies the signed 64-bit bounds, step and conversions that the range template works with.
 */
#include "tavrik/model/validator_numeric_range.h"

#include "tavrik/model/value_conversion.h"

#include <limits>

namespace tavrik {

namespace {

// A free function because the values are needed before the base exists, when the virtual Parse
// cannot be used yet. An empty max gives 9223372036854775807, an empty step 0.
qint64 ValueOr(const QString& text, qint64 fallback) {
    return text.isEmpty() ? fallback : ParseInt64(text);
}

}  // namespace

CValidatorNumericRange::CValidatorNumericRange(const QString& min, const QString& max,
                                               const QString& step, ITextResource* textResource)
    : TValidatorNumericRange<qint64>(textResource, ValueOr(min, std::numeric_limits<qint64>::min()),
                                     ValueOr(max, std::numeric_limits<qint64>::max()),
                                     ValueOr(step, 0), 10) {}

// The radix is ignored; input is converted just as the bounds are.
qint64 CValidatorNumericRange::Parse(const QString& text, int /*radix*/) const {
    return ParseInt64(text);
}

QString CValidatorNumericRange::Format(qint64 value, int /*radix*/) const {
    return FormatInt64(value);
}

}  // namespace tavrik
