#include "views/layout_description_format.h"

#include "common/xml.h"
#include "model/value_conversion.h"

#include <limits>

namespace tavrik::layout_format {

namespace {

// isspace in the C locale.
bool IsCSpace(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u'\t' && u <= u'\r');
}

}  // namespace

QString AttributeOr(const XmlNode& element, const QString& name, const QString& defaultValue) {
    return element.HasAttribute(name) ? element.Attribute(name) : defaultValue;
}

bool IsChildStep(const XmlNode& node, const QString& name) {
    return node.IsElement() && node.NamespaceUri().isEmpty() && node.LocalName() == name;
}

quint32 ParseLenientUnsigned(const QString& text) {
    constexpr quint64 kMax = std::numeric_limits<quint32>::max();
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size && IsCSpace(text.at(i))) ++i;
    bool negative = false;
    if (i < size && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    quint64 value = 0;
    for (; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9') break;
        value = value * 10 + (c - u'0');
        // Out of range the C library answers the largest value, whatever the sign.
        if (value > kMax) return static_cast<quint32>(kMax);
    }
    return static_cast<quint32>(negative ? (0 - value) & kMax : value);
}

bool ParseFlag(const QString& text) {
    return ParseBool(text);
}

bool ParseNonZeroOrInvalid(const QString& text) {
    try {
        return ParseInt32(text) != 0;
    } catch (const std::exception&) {
        return true;
    }
}

}  // namespace tavrik::layout_format
