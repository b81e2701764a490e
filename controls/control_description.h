// Reads the static settings of one control description element. Every value goes through
// the attribute reader's rule (the text of the first node the path selects, else the
// default; a present but empty attribute is the empty text), but the few path shapes the
// descriptions use are walked directly instead of through XPath, so that building a view
// of thousands of controls stays linear.
#pragma once

#include <vector>

#include <QLatin1String>
#include <QString>

#include "tavrik/common/xml.h"

namespace tavrik {

// "1" is true, anything else false.
bool FlagOne(const QString& text);
// "0" is false, anything else true.
bool FlagNotZero(const QString& text);
// What an unprefixed XPath name step matches: an element of that local name in no namespace.
bool IsElementNamed(const XmlNode& node, QLatin1String name);
// What ".//<name>" selects: the elements of that name anywhere below the element, in
// document order; the first only when asked. Walked with a stack of its own, so nesting
// from outside never deepens the call stack.
std::vector<XmlNode> DescendantElements(const XmlNode& element, QLatin1String name,
                                        bool firstOnly = false);

class CControlDescription {
public:
    explicit CControlDescription(const XmlNode& element) : m_element(element) {}

    const XmlNode& Element() const { return m_element; }

    // "./@name".
    QString Attribute(QLatin1String name, const QString& defaultValue) const;
    // "./<child>/@name": the first child element of that name that carries the attribute.
    QString ChildAttribute(QLatin1String child, QLatin1String name,
                           const QString& defaultValue) const;
    // ".//<descendant>/@name": the first such element below this one, in document order,
    // that carries the attribute.
    QString DescendantAttribute(QLatin1String descendant, QLatin1String name,
                                const QString& defaultValue) const;
    // The attribute of the first of `elements` that carries it, else the default: several
    // attributes of the same descendants read with one walk to find them.
    static QString FirstAttribute(const std::vector<XmlNode>& elements, QLatin1String name,
                                  const QString& defaultValue);

    // "//ApplicationArea/@enableIconTooltip" of the element's document, flag "1". A whole-
    // document search, so it is worked out once per document and remembered.
    bool EnableIconTooltip() const;

private:
    XmlNode m_element;
};

}  // namespace tavrik
