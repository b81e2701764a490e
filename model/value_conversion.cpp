#include "tavrik/model/value_conversion.h"

#include "tavrik/common/string_utils.h"

#include <QByteArray>

#include <cerrno>
#include <cstdlib>
#include <limits>

#include <locale.h>

namespace tavrik {

namespace {

bool IsCSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// Only ASCII letters and digits count: other scripts' digits are not part of a number here.
int DigitValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'z') return c - u'a' + 10;
    if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
    return -1;
}

struct ScannedInteger {
    bool complete = false;  // digits were read and nothing follows them
    bool negative = false;
    bool overflow = false;  // the magnitude does not fit 64 bits
    quint64 magnitude = 0;
};

// The C library's strtol/strtoul scan (leading white space, a sign, the base prefix, digits)
// done on the wide text itself: converting to a byte string first would silently drop
// everything after an embedded NUL, and the result must not depend on the process locale.
ScannedInteger ScanCInteger(const QString& text, int base) {
    ScannedInteger result;
    if (base != 0 && (base < 2 || base > 36)) return result;

    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && IsCSpace(text[i].unicode())) ++i;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        result.negative = text[i] == u'-';
        ++i;
    }
    // "0x" is a prefix only when a hexadecimal digit follows; otherwise the "0" is the number.
    const bool hexPrefix =
        i + 2 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X') &&
        DigitValue(text[i + 2].unicode()) >= 0 && DigitValue(text[i + 2].unicode()) < 16;
    if ((base == 0 || base == 16) && hexPrefix) {
        i += 2;
        base = 16;
    } else if (base == 0) {
        base = (i < n && text[i] == u'0') ? 8 : 10;
    }

    const qsizetype firstDigit = i;
    const quint64 limit = std::numeric_limits<quint64>::max();
    for (; i < n; ++i) {
        const int digit = DigitValue(text[i].unicode());
        if (digit < 0 || digit >= base) break;
        if (result.overflow) continue;
        if (result.magnitude > (limit - static_cast<quint64>(digit)) / static_cast<quint64>(base))
            result.overflow = true;
        else
            result.magnitude = result.magnitude * base + digit;
    }
    result.complete = i > firstDigit && i == n;
    return result;
}

locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

template <typename T>
T ParseDecimal64(const QString& text) {
    if (text.isEmpty()) throw InputEmptyError();
    const QString trimmed = Trim(text);
    if (trimmed.isEmpty()) throw InputEmptyError();

    qsizetype i = 0;
    bool negative = false;
    if (trimmed[0] == u'+' || trimmed[0] == u'-') {
        negative = trimmed[0] == u'-';
        if (negative && !std::numeric_limits<T>::is_signed) throw InputFormatError();
        ++i;
    }
    T value = 0;
    for (; i < trimmed.size(); ++i) {
        const char16_t c = trimmed[i].unicode();
        if (c < u'0' || c > u'9') throw InputFormatError();
        const T digit = static_cast<T>(c - u'0');
        bool overflow = __builtin_mul_overflow(value, T(10), &value);
        overflow = overflow || (negative ? __builtin_sub_overflow(value, digit, &value)
                                         : __builtin_add_overflow(value, digit, &value));
        if (overflow) throw InputFormatError();
    }
    return value;
}

}  // namespace

quint32 ParseUInt32(const QString& text, int base) {
    if (text.isEmpty()) throw InputEmptyError();
    if (text.front() == u'-') throw InputFormatError();
    const ScannedInteger scanned = ScanCInteger(text, base);
    if (!scanned.complete) throw InputFormatError();
    // The C library would wrap "  -1" into a huge unsigned value; a negative number is never
    // a valid unsigned input, wherever its sign stands.
    if (scanned.negative) throw InputFormatError();
    if (scanned.overflow || scanned.magnitude > std::numeric_limits<quint32>::max())
        throw ValueOutOfRangeError();
    return static_cast<quint32>(scanned.magnitude);
}

quint32 ParseUInt8(const QString& text, int base) {
    const quint32 value = ParseUInt32(text, base);
    if (value > 255) throw ValueOutOfRangeError();
    return value;
}

qint32 ParseInt32(const QString& text, int base) {
    if (text.isEmpty()) throw InputEmptyError();
    const ScannedInteger scanned = ScanCInteger(text, base);
    if (!scanned.complete) throw InputFormatError();
    if (scanned.overflow) throw ValueOutOfRangeError();
    const quint64 limit = scanned.negative ? quint64(std::numeric_limits<qint32>::max()) + 1
                                           : quint64(std::numeric_limits<qint32>::max());
    if (scanned.magnitude > limit) throw ValueOutOfRangeError();
    const qint64 magnitude = static_cast<qint64>(scanned.magnitude);
    return static_cast<qint32>(scanned.negative ? -magnitude : magnitude);
}

double ParseDouble(const QString& text) {
    if (text.isEmpty()) throw InputEmptyError();
    // strtod stops at the first character that is not ASCII (or at a NUL), and anything
    // left over is a format error anyway; checking first keeps a NUL from ending the text early.
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() == 0 || c.unicode() > 0x7F) throw InputFormatError();
        bytes.append(static_cast<char>(c.unicode()));
    }
    const char* begin = bytes.constData();
    char* end = nullptr;
    const locale_t locale = CLocale();
    errno = 0;
    const double value = locale ? strtod_l(begin, &end, locale) : std::strtod(begin, &end);
    const int error = errno;
    if (end == begin || *end != '\0') throw InputFormatError();
    if (error == ERANGE) throw ValueOutOfRangeError();
    return value;
}

qint64 ParseInt64(const QString& text) {
    return ParseDecimal64<qint64>(text);
}

quint64 ParseUInt64(const QString& text) {
    if (!text.isEmpty() && text.front() == u'-') throw InputFormatError();
    return ParseDecimal64<quint64>(text);
}

bool ParseBool(const QString& text) {
    if (text == QLatin1String("1") || text == QLatin1String("true")) return true;
    if (text.isEmpty() || text == QLatin1String("0") || text == QLatin1String("false"))
        return false;
    throw InputFormatError();
}

QString FormatUInt32(quint32 value) {
    return QString::number(value);
}

QString FormatInt64(qint64 value) {
    return QString::number(value);
}

QString FormatUInt64(quint64 value) {
    return QString::number(value);
}

}  // namespace tavrik
