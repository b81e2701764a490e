// The value type that crosses the outside interfaces (update data, DTM values).
#pragma once

#include <QString>

#include <cstdint>
#include <variant>

namespace tavrik {

class Variant {
public:
    enum class Type { Empty, Bool, Int32, Int64, Double, String };

    Variant() = default;
    Variant(bool v) : m_value(v) {}
    Variant(std::int32_t v) : m_value(v) {}
    Variant(std::int64_t v) : m_value(v) {}
    Variant(double v) : m_value(v) {}
    Variant(const QString& v) : m_value(v) {}
    Variant(const char* v) : m_value(QString::fromUtf8(v)) {}

    Type GetType() const { return static_cast<Type>(m_value.index()); }
    bool IsEmpty() const { return GetType() == Type::Empty; }

    // The one conversion to text used wherever a variant is read as a string:
    // empty -> "", bool -> "True"/"False", numbers in the C locale, strings unchanged.
    QString ToString() const;

    friend bool operator==(const Variant& a, const Variant& b) { return a.m_value == b.m_value; }

private:
    std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, QString> m_value;
};

}  // namespace tavrik
