/*
 * Renders a Variant as text by its current type; GetType casts the variant's index, so the enum
 * and the alternatives must keep one order.
 */
#include "tavrik/common/variant.h"

namespace tavrik {

QString Variant::ToString() const {
    switch (GetType()) {
        case Type::Empty:
            return QString();
        case Type::Bool:
            return std::get<bool>(m_value) ? QStringLiteral("True") : QStringLiteral("False");
        case Type::Int32:
            return QString::number(std::get<std::int32_t>(m_value));
        case Type::Int64:
            return QString::number(std::get<std::int64_t>(m_value));
        case Type::Double:
            // Fifteen digits make 0.1 + 0.2 read "0.3"; some doubles do not read back exactly.
            return QString::number(std::get<double>(m_value), 'g', 15);
        case Type::String:
            return std::get<QString>(m_value);
    }
    return QString();
}

}  // namespace tavrik
