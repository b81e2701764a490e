/*
 * Keeps one value of a fixed set of types in a std::variant behind a shared pointer. Constructors
 * fill the block and no method changes it afterwards, so copies can share it. Moves leave the
 * common empty block in the source, so d stays non-null and the readers use it unchecked.
 */
#include "tavrik/common/variant.h"

#include <utility>
#include <variant>

namespace tavrik {

// The private data is the library's own: none of it is exported, whatever the class is.
class TAVRIK_UI_NO_EXPORT Variant::Private : public QSharedData {
public:
    using Value = std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, QString>;

    explicit Private(Value value) : value(std::move(value)) {}

    // The data of every empty variant, so that making one allocates nothing.
    static const QSharedDataPointer<Private>& Empty() {
        static const QSharedDataPointer<Private> data(new Private(Value()));
        return data;
    }

    Value value;
};

Variant::Variant() : d(Private::Empty()) {}
Variant::Variant(bool v) : d(new Private(v)) {}
Variant::Variant(std::int32_t v) : d(new Private(v)) {}
Variant::Variant(std::int64_t v) : d(new Private(v)) {}
Variant::Variant(double v) : d(new Private(v)) {}
Variant::Variant(const QString& v) : d(new Private(v)) {}
// A null pointer gives a null QString, so the type is String and IsEmpty() is false.
Variant::Variant(const char* v) : d(new Private(QString::fromUtf8(v))) {}

Variant::Variant(const Variant& other) = default;

Variant::Variant(Variant&& other) noexcept : d(Private::Empty()) {
    d.swap(other.d);
}

Variant& Variant::operator=(const Variant& other) = default;

Variant& Variant::operator=(Variant&& other) noexcept {
    if (this != &other) d = std::exchange(other.d, Private::Empty());
    return *this;
}

Variant::~Variant() = default;

Variant::Type Variant::GetType() const {
    // Holds only while Type and Value list their alternatives in the same order: std::int32_t has
    // index 2, as has Int32.
    return static_cast<Type>(d->value.index());
}

bool Variant::IsEmpty() const {
    return GetType() == Type::Empty;
}

QString Variant::ToString() const {
    const Private::Value& value = d->value;
    switch (GetType()) {
        case Type::Empty:
            return QString();
        case Type::Bool:
            return std::get<bool>(value) ? QStringLiteral("True") : QStringLiteral("False");
        case Type::Int32:
            return QString::number(std::get<std::int32_t>(value));
        case Type::Int64:
            return QString::number(std::get<std::int64_t>(value));
        case Type::Double:
            // Fifteen significant digits hide binary rounding: 0.1 + 0.2 reads "0.3". Close but
            // unequal doubles can therefore give the same text.
            return QString::number(std::get<double>(value), 'g', 15);
        case Type::String:
            return std::get<QString>(value);
    }
    return QString();
}

// An Empty variant differs from a String holding "", though both read as "".
bool operator==(const Variant& a, const Variant& b) {
    // Not equal for sharing the data: a NaN is unequal to itself.
    return a.d->value == b.d->value;
}

}  // namespace tavrik
