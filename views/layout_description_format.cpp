#include "views/layout_description_format.h"

#include "common/xml.h"
#include "model/value_conversion.h"

#include <limits>

namespace tavrik::layout_format {

namespace {}  // namespace

QString AttributeOr(const XmlNode& element, const QString& name, const QString& defaultValue) {
    return element.HasAttribute(name) ? element.Attribute(name) : defaultValue;
}

bool IsChildStep(const XmlNode& node, const QString& name) {
    return node.IsElement() && node.NamespaceUri().isEmpty() && node.LocalName() == name;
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
