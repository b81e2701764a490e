// Strict conversions between text and numbers or booleans. Every failure is one of three
// errors with a fixed English text, so that callers can tell "nothing typed" apart from
// "typed something wrong" and validators can turn either into a message.
#pragma once

#include <QString>

#include <stdexcept>

namespace tavrik {

inline constexpr const char* kInputEmptyText = "Input is empty";
inline constexpr const char* kInputFormatText = "Input format is not valid";
inline constexpr const char* kValueOutOfRangeText = "Value is out of range";

// No text at all, or nothing left once the blanks are trimmed.
class InputEmptyError : public std::invalid_argument {
public:
    InputEmptyError() : std::invalid_argument(kInputEmptyText) {}
};

// Characters that are not part of the number, a sign where none is allowed, a 64-bit
// overflow, or a boolean word that is not one of the accepted ones.
class InputFormatError : public std::runtime_error {
public:
    InputFormatError() : std::runtime_error(kInputFormatText) {}
};

// A well-formed number outside the 32-bit or floating target type.
class ValueOutOfRangeError : public std::runtime_error {
public:
    ValueOutOfRangeError() : std::runtime_error(kValueOutOfRangeText) {}
};

// Unsigned parse in the given base (0 picks it from the prefix: "0x" hexadecimal, a leading
// "0" octal, else decimal; base 16 also takes a "0x" prefix). Leading white space and a '+'
// are accepted, a minus sign never is, and nothing may follow the number.
quint32 ParseUInt32(const QString& text, int base = 10);
// ParseUInt32 restricted to 0..255.
quint32 ParseUInt8(const QString& text, int base = 10);
// Signed parse in the given base; leading white space and a sign are accepted.
qint32 ParseInt32(const QString& text, int base = 10);
// Floating parse in the C locale whatever the process locale is: sign, decimal point,
// exponent, and the C library's "inf" and "nan" words. Overflow and underflow are out of range.
double ParseDouble(const QString& text);
// Decimal digits after an optional sign, blanks trimmed at both ends. Leaving the 64-bit
// range is a format error here, not a range error.
qint64 ParseInt64(const QString& text);
// As ParseInt64 for the unsigned range; any minus sign is a format error.
quint64 ParseUInt64(const QString& text);
// "1" and "true" are true; "0", "false" and the empty text are false; case-sensitive.
bool ParseBool(const QString& text);

QString FormatUInt32(quint32 value);
QString FormatInt64(qint64 value);
QString FormatUInt64(quint64 value);

}  // namespace tavrik
