/*
 * Builds a control data document in two stages: the chained calls collect raw names and texts for
 * each control, and ToString turns them into XML in one pass. Every call that fills an element
 * works on the last entry of the controls vector, so an element cannot be reopened once the next
 * AddControl has run. Escaping happens only on the way out, so the stored texts stay as the caller
 * gave them. ToString changes nothing that was collected, so writing may go on after it.
 */
#include "tavrik/model/control_data_writer.h"

#include "tavrik/common/xml.h"

#include <QList>
#include <QPair>

#include <vector>

namespace tavrik {

namespace {

using Attributes = QList<QPair<QString, QString>>;

// Replaces in place, so a name keeps the position of its first write: setting "tag" through
// SetAttribute changes the value AddControl wrote, and it still comes first.
void Set(Attributes& attributes, const QString& name, const QString& value) {
    for (auto& attribute : attributes)
        if (attribute.first == name) {
            attribute.second = value;
            return;
        }
    attributes.append({name, value});
}

// An attribute value in double quotes, without the characters XML 1.0 cannot carry (as
// XmlSafeText drops them). Tab, line feed and carriage return are written as character
// references, since a parser turns them into spaces otherwise.
void AppendEscaped(QString& out, const QString& text) {
    for (const QChar unit : XmlSafeText(text)) {
        switch (unit.unicode()) {
            // One pass over the units, so the ampersand of a reference just written is never
            // escaped again: R&D becomes R&amp;D, not R&amp;amp;D.
            case u'&':
                out += QLatin1String("&amp;");
                break;
            case u'<':
                out += QLatin1String("&lt;");
                break;
            case u'>':
                out += QLatin1String("&gt;");
                break;
            case u'"':
                out += QLatin1String("&quot;");
                break;
            case u'\t':
                out += QLatin1String("&#9;");
                break;
            case u'\n':
                out += QLatin1String("&#10;");
                break;
            case u'\r':
                out += QLatin1String("&#13;");
                break;
            default:
                out += unit;
        }
    }
}

// Leaves the start tag open: the caller must add either the closing bracket or the self-closing
// end. Keys are written as they are, so they must already be valid XML names.
void AppendElement(QString& out, QLatin1String name, const Attributes& attributes) {
    out += u'<';
    out += name;
    for (const auto& [key, value] : attributes) {
        out += u' ';
        out += key;
        out += QLatin1String("=\"");
        AppendEscaped(out, value);
        out += u'"';
    }
}

struct ControlEntry {
    Attributes attributes;
    Attributes validator;  // empty: none
    std::vector<Attributes> choices;
};

}  // namespace

class TAVRIK_UI_NO_EXPORT CControlDataWriter::Private {
public:
    std::vector<ControlEntry> controls;

    // Null before the first AddControl. The pointer is good only until the next AddControl,
    // because a growing vector moves its entries.
    ControlEntry* Current() { return controls.empty() ? nullptr : &controls.back(); }
};

CControlDataWriter::CControlDataWriter() : d(std::make_unique<Private>()) {}

// Defaulted here, where Private is complete, as the unique_ptr needs that to delete it.
CControlDataWriter::~CControlDataWriter() = default;

CControlDataWriter& CControlDataWriter::AddControl(const QString& tag) {
    d->controls.push_back({{{QStringLiteral("tag"), tag}}, {}, {}});
    return *this;
}

CControlDataWriter& CControlDataWriter::SetValue(const QString& value) {
    return SetAttribute(QStringLiteral("value"), value);
}

CControlDataWriter& CControlDataWriter::SetModified(bool modified) {
    ControlEntry* control = d->Current();
    if (!control) return *this;
    if (modified) {
        Set(control->attributes, QStringLiteral("modified"), QStringLiteral("1"));
    } else {
        // Also takes away a "modified" attribute written through SetAttribute, since both share
        // one list.
        control->attributes.removeIf(
            [](const auto& attribute) { return attribute.first == QLatin1String("modified"); });
    }
    return *this;
}

CControlDataWriter& CControlDataWriter::SetAttribute(const QString& name, const QString& value) {
    if (ControlEntry* control = d->Current()) Set(control->attributes, name, value);
    return *this;
}

CControlDataWriter& CControlDataWriter::SetValidator(const QString& type, const QString& min,
                                                     const QString& max, const QString& step) {
    ControlEntry* control = d->Current();
    if (!control) return *this;
    // Assigns the whole list, so a step from an earlier call does not survive. Type, min and max
    // are written even when empty; only the step is optional.
    control->validator = {
        {QStringLiteral("type"), type}, {QStringLiteral("min"), min}, {QStringLiteral("max"), max}};
    if (!step.isEmpty()) control->validator.append({QStringLiteral("step"), step});
    return *this;
}

CControlDataWriter& CControlDataWriter::AddChoice(const QString& caption, const QString& tag) {
    // Entries are kept in call order, and equal ones are not merged.
    if (ControlEntry* control = d->Current())
        control->choices.push_back(
            {{QStringLiteral("caption"), caption}, {QStringLiteral("tag"), tag}});
    return *this;
}

QString CControlDataWriter::ToString() const {
    QString out = QStringLiteral("<ControlDataList>");
    for (const ControlEntry& control : d->controls) {
        AppendElement(out, QLatin1String("ControlData"), control.attributes);
        // An element with attributes alone closes itself; only a validator or a choice gives it
        // content and an end tag.
        if (control.validator.isEmpty() && control.choices.empty()) {
            out += QLatin1String("/>");
            continue;
        }
        out += u'>';
        // The validator always precedes the choices, whichever was set first.
        if (!control.validator.isEmpty()) {
            AppendElement(out, QLatin1String("Validator"), control.validator);
            out += QLatin1String("/>");
        }
        if (!control.choices.empty()) {
            out += QLatin1String("<ChoiceCollection>");
            for (const Attributes& choice : control.choices) {
                AppendElement(out, QLatin1String("Choice"), choice);
                out += QLatin1String("/>");
            }
            out += QLatin1String("</ChoiceCollection>");
        }
        out += QLatin1String("</ControlData>");
    }
    return out + QLatin1String("</ControlDataList>");
}

}  // namespace tavrik
