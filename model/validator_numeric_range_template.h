// The range-and-step check shared by the integer validators. The concrete validators say
// how a text is read and how a bound is written back into a message.
#pragma once

#include "tavrik/common/string_utils.h"
#include "tavrik/controller/text_resource.h"
#include "tavrik/model/validator.h"

#include <QString>

#include <exception>
#include <type_traits>

namespace tavrik {

template <typename T>
class TValidatorNumericRange : public IValidator {
    static_assert(std::is_integral_v<T>, "the range check needs an integer value type");

public:
    // Numbers of the validation texts of the text resource.
    static constexpr unsigned int kTextOutOfRange = 20;
    static constexpr unsigned int kTextNotWholeNumber = 22;
    static constexpr unsigned int kTextNotDivisible = 24;

    bool Validate(const QString& text) override {
        m_message.clear();
        T value{};
        try {
            value = Parse(text, m_radix);
        } catch (const std::exception&) {
            if (m_textResource) m_message = m_textResource->GetUiText(kTextNotWholeNumber);
            return false;
        }
        if (value < m_min || value > m_max) {
            if (m_textResource) {
                QString message = m_textResource->GetUiText(kTextOutOfRange);
                message = ReplaceFirst(message, QStringLiteral("{min}"), Format(m_min, m_radix));
                message = ReplaceFirst(message, QStringLiteral("{max}"), Format(m_max, m_radix));
                m_message = message;
            }
            return false;
        }
        if (StepApplies() && value % m_step != 0) {
            if (m_textResource) {
                m_message = ReplaceFirst(m_textResource->GetUiText(kTextNotDivisible),
                                         QStringLiteral("{step}"), Format(m_step, m_radix));
            }
            return false;
        }
        return true;
    }

    QString GetMessage() const override { return m_message; }

    T GetMin() const { return m_min; }
    T GetMax() const { return m_max; }
    T GetStep() const { return m_step; }
    int GetRadix() const { return m_radix; }

protected:
    TValidatorNumericRange(ITextResource* textResource, T min, T max, T step, int radix)
        : m_textResource(textResource), m_min(min), m_max(max), m_step(step), m_radix(radix) {}

    virtual T Parse(const QString& text, int radix) const = 0;
    virtual QString Format(T value, int radix) const = 0;

private:
    // A negative step of a signed validator switches the rule off like a zero one; it also
    // keeps the remainder away from the one division that overflows (minimum by -1).
    bool StepApplies() const {
        if constexpr (std::is_signed_v<T>)
            return m_step > 0;
        else
            return m_step != 0;
    }

    ITextResource* m_textResource = nullptr;  // not owned
    QString m_message;
    T m_min;
    T m_max;
    T m_step;  // 0: no step rule
    int m_radix;
};

}  // namespace tavrik
