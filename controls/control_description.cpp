/*
 * Answers the attribute look-ups made on one description element, with the caller's default when
 * no node carries the attribute. Look-ups on the element or its children read them in place, while
 * deeper ones first collect the matching elements and then take the first that has the attribute.
 * The icon tooltip flag is the one value read here by a path query, and its last answer sits in a
 * global that all readers share.
 */
#include "tavrik/controls/control_description.h"

#include <optional>
#include <vector>

namespace tavrik {

namespace {

// The one document whose answer is remembered: the parser builds the controls of one
// document in a row, and a serial is never given to a later document again.
struct RememberedTooltipFlag {
    quint64 serial = 0;
    bool enabled = false;
};
std::optional<RememberedTooltipFlag> g_tooltipFlag;

bool ReadEnableIconTooltip(const XmlNode& node) {
    return FlagOne(
        SelectValue(node, QStringLiteral("//ApplicationArea/@enableIconTooltip"), QString()));
}

}  // namespace

bool IsElementNamed(const XmlNode& node, QLatin1String name) {
    return node.IsElement() && node.LocalName() == name && node.NamespaceUri().isEmpty();
}

std::vector<XmlNode> DescendantElements(const XmlNode& element, QLatin1String name,
                                        bool firstOnly) {
    std::vector<XmlNode> found;
    if (!element) return found;
    std::vector<XmlNode> pending;
    const auto pushChildren = [&pending](const XmlNode& node) {
        const std::vector<XmlNode> children = node.ChildElements();
        // Reversed, so that pop_back takes the first child next. With children a and c, and b
        // inside a, the pops run a, b, c, which is document order.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    };
    pushChildren(element);
    while (!pending.empty()) {
        const XmlNode node = pending.back();
        pending.pop_back();
        if (IsElementNamed(node, name)) {
            found.push_back(node);
            if (firstOnly) break;
        }
        // A match is searched too, so an element of the same name nested inside it is also found.
        pushChildren(node);
    }
    return found;
}

bool FlagOne(const QString& text) {
    return text == QLatin1String("1");
}

bool FlagNotZero(const QString& text) {
    // Empty text counts as true here, while FlagOne takes it as false.
    return text != QLatin1String("0");
}

QString CControlDescription::Attribute(QLatin1String name, const QString& defaultValue) const {
    const QString attribute(name);
    if (!m_element.HasAttribute(attribute)) return defaultValue;
    return m_element.Attribute(attribute);
}

QString CControlDescription::ChildAttribute(QLatin1String child, QLatin1String name,
                                            const QString& defaultValue) const {
    const QString attribute(name);
    for (const XmlNode& element : m_element.ChildElements()) {
        if (IsElementNamed(element, child) && element.HasAttribute(attribute))
            return element.Attribute(attribute);
    }
    return defaultValue;
}

QString CControlDescription::DescendantAttribute(QLatin1String descendant, QLatin1String name,
                                                 const QString& defaultValue) const {
    return FirstAttribute(DescendantElements(m_element, descendant), name, defaultValue);
}

QString CControlDescription::FirstAttribute(const std::vector<XmlNode>& elements,
                                            QLatin1String name, const QString& defaultValue) {
    const QString attribute(name);
    for (const XmlNode& node : elements)
        if (node.HasAttribute(attribute)) return node.Attribute(attribute);
    return defaultValue;
}

bool CControlDescription::EnableIconTooltip() const {
    const XmlDocument* document = m_element.OwnerDocument();
    // Without a document there is no serial to compare, so the flag is read afresh and the
    // remembered answer stays as it is.
    if (!document) return ReadEnableIconTooltip(m_element);
    // One entry only: going back and forth between two documents repeats the query at each change.
    if (!g_tooltipFlag || g_tooltipFlag->serial != document->Serial())
        g_tooltipFlag = RememberedTooltipFlag{document->Serial(), ReadEnableIconTooltip(m_element)};
    return g_tooltipFlag->enabled;
}

}  // namespace tavrik
