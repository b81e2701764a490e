#pragma once

#include "tavrik/tavrik_ui_export.h"

#include <QString>

#include <cstdint>
#include <variant>

namespace tavrik {

/// The value type that crosses the outside interfaces (update data, DTM values).
class TAVRIK_UI_EXPORT Variant {
public:
    /// What a variant holds.
    enum class Type { Empty, Bool, Int32, Int64, Double, String };

    /// An empty variant.
    Variant() = default;
    /// A variant of the value's type; a C string is read as UTF-8.
    ///@{
    Variant(bool v) : m_value(v) {}
    Variant(std::int32_t v) : m_value(v) {}
    Variant(std::int64_t v) : m_value(v) {}
    Variant(double v) : m_value(v) {}
    Variant(const QString& v) : m_value(v) {}
    Variant(const char* v) : m_value(QString::fromUtf8(v)) {}
    ///@}

    /// What the variant holds.
    Type GetType() const { return static_cast<Type>(m_value.index()); }
    /// True for a variant that holds nothing.
    bool IsEmpty() const { return GetType() == Type::Empty; }

    /// The one conversion to text used wherever a variant is read as a string:
    /// empty -> "", bool -> "True"/"False", numbers in the C locale, strings unchanged.
    QString ToString() const;

    /// Equal in type and value: 1 as Int32 is not 1 as Int64.
    friend bool operator==(const Variant& a, const Variant& b) { return a.m_value == b.m_value; }

private:
    std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, QString> m_value;
};

}  // namespace tavrik
