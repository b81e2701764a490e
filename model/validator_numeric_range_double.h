// Floating input checked against a range whose bounds have a small absolute tolerance, so
// that a bound typed with a few decimals is not missed by a rounding step.
#pragma once

#include "tavrik/model/validator.h"

#include <QString>

namespace tavrik {

class ITextResource;

class CValidatorNumericRange_double : public IValidator {
public:
    static constexpr double kTolerance = 0.00001;
    static constexpr unsigned int kTextOutOfRange = 20;
    static constexpr unsigned int kTextNotFloatingNumber = 23;

    // An empty bound is open (minus or plus infinity); a bound that does not convert raises
    // its conversion error. The format text writes the bounds into the range message: one
    // floating conversion such as "%g", "%.3f" or "%e", optionally with literal text around
    // it. Anything else, and the empty text, means "%g".
    CValidatorNumericRange_double(const QString& min, const QString& max,
                                  ITextResource* textResource, const QString& format = QString());

    bool Validate(const QString& text) override;
    QString GetMessage() const override { return m_message; }

    double GetMin() const { return m_min; }
    double GetMax() const { return m_max; }
    // The format actually used for the bounds (the given one, or "%g").
    QString GetFormat() const { return m_format; }

    // The format text comes from the control description, which is outside input, so it
    // reaches printf only when it holds exactly one floating conversion with a small width
    // and precision and no argument-consuming or length-changing parts.
    static bool IsSafeFloatFormat(const QString& format);

private:
    QString FormatBound(double value) const;

    double m_min;
    double m_max;
    QString m_message;
    QString m_format;
    ITextResource* m_textResource = nullptr;  // not owned
};

}  // namespace tavrik
