/*
 * Checks floating-point input against a range with a small tolerance at both ends. The constructor
 * settles bounds and number format once; Validate then parses, compares and, on failure, builds
 * the message that names the bounds. Those are printed through a temporary switch to the "C"
 * locale.
 */
#include "tavrik/model/validator_numeric_range_double.h"

#include "tavrik/common/string_utils.h"
#include "tavrik/controller/text_resource.h"
#include "tavrik/model/value_conversion.h"

#include <QByteArray>
#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>

#include <locale.h>

namespace tavrik {

namespace {

double BoundOr(const QString& text, double fallback) {
    return text.isEmpty() ? fallback : ParseDouble(text);
}

// Created on first use and kept for the life of the process; null if newlocale fails, in which
// case formatting runs in the current locale.
locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Bounds are written with a '.' whatever locale the host process has switched to.
QString FormatInCLocale(const QByteArray& format, double value) {
    const locale_t locale = CLocale();
    // uselocale affects the calling thread alone and returns the locale to put back at the end.
    const locale_t previous = locale ? uselocale(locale) : static_cast<locale_t>(nullptr);
    char buffer[128];
    // snprintf returns the full length without the terminator, even when the text was cut; a
    // negative result leaves the answer empty.
    const int length = std::snprintf(buffer, sizeof buffer, format.constData(), value);
    QString result;
    if (length >= 0 && static_cast<size_t>(length) < sizeof buffer) {
        result = QString::fromUtf8(buffer, length);
    } else if (length >= 0) {
        // One byte more for the terminator: a length of 128 does not fit the 128-byte buffer and
        // needs 129.
        QByteArray large(length + 1, '\0');
        std::snprintf(large.data(), large.size(), format.constData(), value);
        result = QString::fromUtf8(large.constData(), length);
    }
    if (previous) uselocale(previous);
    return result;
}

}  // namespace

CValidatorNumericRange_double::CValidatorNumericRange_double(const QString& min, const QString& max,
                                                             ITextResource* textResource,
                                                             const QString& format)
    : m_min(BoundOr(min, -std::numeric_limits<double>::infinity())),
      m_max(BoundOr(max, std::numeric_limits<double>::infinity())),
      m_format(IsSafeFloatFormat(format) ? format : QStringLiteral("%g")),
      m_textResource(textResource) {}

// The format goes to snprintf with a single double, so exactly one floating-point conversion is
// accepted: "%.2f" passes, "%s", "%*f" and "%f%f" do not. "%%" counts as literal text.
bool CValidatorNumericRange_double::IsSafeFloatFormat(const QString& format) {
    static const QRegularExpression kPattern(QStringLiteral(
        "^(?:[^%\\x{0}]|%%)*%[-+ #0]*[0-9]{0,2}(?:\\.[0-9]{0,2})?[aAeEfFgG](?:[^%\\x{0}]|%%)*$"));
    return !format.isEmpty() && kPattern.match(format).hasMatch();
}

bool CValidatorNumericRange_double::Validate(const QString& text) {
    // Cleared first so that a success does not keep the message of an earlier failure.
    m_message.clear();
    double value = 0;
    try {
        value = ParseDouble(text);
    } catch (const std::exception&) {
        if (m_textResource) m_message = m_textResource->GetUiText(kTextNotFloatingNumber);
        return false;
    }
    // The tolerance admits values that miss a bound by rounding. An empty bound is infinite and
    // passes by the plain comparison; NaN fails both tests and is reported as out of range.
    const bool aboveMin = value >= m_min || std::fabs(m_min - value) <= kTolerance;
    const bool belowMax = value <= m_max || std::fabs(value - m_max) <= kTolerance;
    if (aboveMin && belowMax) return true;
    if (m_textResource) {
        QString message = m_textResource->GetUiText(kTextOutOfRange);
        message = ReplaceFirst(message, QStringLiteral("{min}"), FormatBound(m_min));
        message = ReplaceFirst(message, QStringLiteral("{max}"), FormatBound(m_max));
        m_message = message;
    }
    return false;
}

// With "%g" six significant digits remain, so a bound of 1234567 appears as 1.23457e+06.
QString CValidatorNumericRange_double::FormatBound(double value) const {
    return FormatInCLocale(m_format.toUtf8(), value);
}

}  // namespace tavrik
