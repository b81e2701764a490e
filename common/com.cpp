/*
 * Carries a failure code inside a C++ exception and converts GUIDs between text and their binary
 * fields. Parsing goes from text through sixteen bytes to the four fields, and formatting goes
 * back from the fields to text. The interface ids at the end are built through the same parser,
 * and equality and ordering compare the fields directly.
 */
#include "tavrik/common/com.h"

#include <cstring>

namespace tavrik {

namespace {

// Accepts ASCII digits only; -1 for any other character makes Parse refuse the text.
int HexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

}  // namespace

// The private data is the library's own: none of it is exported, whatever the class is.
class TAVRIK_UI_NO_EXPORT ComError::Private : public QSharedData {
public:
    explicit Private(HRESULT hr) : hr(hr) {}

    HRESULT hr;
};

ComError::ComError(HRESULT hr, const char* what) : std::runtime_error(what), d(new Private(hr)) {}

ComError::ComError(const ComError& other) noexcept = default;

ComError& ComError::operator=(const ComError& other) noexcept = default;

// Defaulted here because Private is a complete type only in this file.
ComError::~ComError() = default;

HRESULT ComError::Code() const {
    return d->hr;
}

// Braces are optional but must come as a pair. On failure `out` stays untouched; a null `out` just
// checks the text.
bool GUID::Parse(const QString& text, GUID* out) {
    QString t = text;
    if (t.startsWith(QLatin1Char('{')) && t.endsWith(QLatin1Char('}'))) t = t.mid(1, t.size() - 2);
    // 8-4-4-4-12 hexadecimal digits
    if (t.size() != 36) return false;
    for (int dash : {8, 13, 18, 23})
        if (t[dash] != QLatin1Char('-')) return false;
    QString hex = t;
    // A dash beyond the four expected ones leaves fewer than 32 characters, so the size check also
    // keeps the indexing below in range.
    hex.remove(QLatin1Char('-'));
    if (hex.size() != 32) return false;
    std::uint8_t bytes[16];
    for (int i = 0; i < 16; ++i) {
        const int hi = HexValue(hex[2 * i]);
        const int lo = HexValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    GUID g;
    // First byte is the most significant: "00020400" gives 0x00020400 on any host.
    g.data1 = (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
              (std::uint32_t(bytes[2]) << 8) | bytes[3];
    g.data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    g.data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    std::memcpy(g.data4, bytes + 8, 8);
    if (out) *out = g;
    return true;
}

// Text that Parse refuses yields a default-constructed GUID.
GUID GUID::FromString(const char* text) {
    GUID g;
    Parse(QString::fromLatin1(text), &g);
    return g;
}

QString GUID::ToString() const {
    QString s = QStringLiteral("{%1-%2-%3-")
                    .arg(data1, 8, 16, QLatin1Char('0'))
                    .arg(data2, 4, 16, QLatin1Char('0'))
                    .arg(data3, 4, 16, QLatin1Char('0'));
    for (int i = 0; i < 8; ++i) {
        // Splits data4 after two bytes, as in "C000-000000000046".
        if (i == 2) s += QLatin1Char('-');
        s += QStringLiteral("%1").arg(data4[i], 2, 16, QLatin1Char('0'));
    }
    s += QLatin1Char('}');
    return s.toUpper();
}

bool GUID::IsNull() const {
    return *this == GUID();
}

bool operator==(const GUID& a, const GUID& b) {
    return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
           std::memcmp(a.data4, b.data4, 8) == 0;
}

bool operator<(const GUID& a, const GUID& b) {
    if (a.data1 != b.data1) return a.data1 < b.data1;
    if (a.data2 != b.data2) return a.data2 < b.data2;
    if (a.data3 != b.data3) return a.data3 < b.data3;
    return std::memcmp(a.data4, b.data4, 8) < 0;
}

const IID& IUnknown::Iid() {
    // Parsed once, on the first call; the returned reference stays valid afterwards.
    static const IID iid = GUID::FromString("{00000000-0000-0000-C000-000000000046}");
    return iid;
}

const IID& IDispatch::Iid() {
    static const IID iid = GUID::FromString("{00020400-0000-0000-C000-000000000046}");
    return iid;
}

}  // namespace tavrik
