// Reads the static settings of one control description element. Every value goes through
// the attribute reader's rule (the text of the first node the path selects, else the
// default; a present but empty attribute is the empty text), but the few path shapes the
// descriptions use are walked directly instead of through XPath, so that building a view
// of thousands of controls stays linear.
#pragma once

#include <QLatin1String>
#include <QString>

#include "common/xml.h"

namespace tavrik {

// "1" is true, anything else false.
bool FlagOne(const QString& text);
// "0" is false, anything else true.
bool FlagNotZero(const QString& text);
// The C library's unsigned decimal parse: leading white space and a sign are taken, the
// digits up to the first other character count, no digits give 0, a run beyond 32 bits
// saturates and a minus wraps to the unsigned 32-bit value ("-1" is all bits set). Never
// an error.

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

    // "//ApplicationArea/@enableIconTooltip" of the element's document, flag "1". A whole-
    // document search, so it is worked out once per document and remembered.
    bool EnableIconTooltip() const;

private:
    XmlNode m_element;
};

}  // namespace tavrik
