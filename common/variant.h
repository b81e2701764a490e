#pragma once

#include "tavrik/tavrik_ui_export.h"

#include <QSharedDataPointer>
#include <QString>

#include <cstdint>

namespace tavrik {

/// The value type that crosses the outside interfaces (update data, DTM values). Copied by
/// value; copies share their data.
class TAVRIK_UI_EXPORT Variant {
public:
    /// What a variant holds.
    enum class Type { Empty, Bool, Int32, Int64, Double, String };

    /// An empty variant.
    Variant();
    /// A variant of the value's type; a C string is read as UTF-8.
    ///@{
    Variant(bool v);
    Variant(std::int32_t v);
    Variant(std::int64_t v);
    Variant(double v);
    Variant(const QString& v);
    Variant(const char* v);
    ///@}
    /// Copies share the data; a variant moved from is empty.
    ///@{
    Variant(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;
    ~Variant();
    ///@}

    /// What the variant holds.
    Type GetType() const;
    /// True for a variant that holds nothing.
    bool IsEmpty() const;

    /// The one conversion to text used wherever a variant is read as a string:
    /// empty -> "", bool -> "True"/"False", numbers in the C locale, strings unchanged.
    QString ToString() const;

    /// Equal in type and value: 1 as Int32 is not 1 as Int64.
    friend TAVRIK_UI_EXPORT bool operator==(const Variant& a, const Variant& b);

private:
    // The value stays inside the library, so that a type more changes no layout a component
    // was compiled with.
    class Private;
    QSharedDataPointer<Private> d;
};

}  // namespace tavrik
