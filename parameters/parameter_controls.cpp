/*
 * Turns the DTM's parameter layout and control data into a table of controls keyed by tag, and
 * converts values between the DTM's notation and the one a field shows. CParameterControls::Read
 * fills the table from the layout first and then merges the control data into the tags found
 * there; Find and NameOf look things up in it. RadixOf picks the number base of a control, and
 * both directions, ShownValue and DtmValue, go by it. WriteControlData puts a control's kept data
 * out again together with its current value.
 */
#include "parameter_controls.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QRegularExpression>

namespace tavrik::parameters {

Q_LOGGING_CATEGORY(lcParameters, "tavrik.parameters")

namespace {

// A whole number as a device description file writes it: decimal, "0x" hexadecimal or,
// with a leading 0, octal, with an optional sign.
struct WholeNumber {
    bool negative = false;
    quint64 magnitude = 0;
};

// Checks each character before QString converts, because toULongLong alone would also take blanks,
// a sign or, in base 16, an "0x" prefix. An empty text and a number beyond 64 bits give nullopt.
std::optional<WholeNumber> ParseDigits(const QString& digits, int base) {
    if (digits.isEmpty()) return std::nullopt;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        // A character that is no digit at all gets the value of the base, so the one test below
        // refuses it together with digits too high for the base: in base 8 both "9" and "x" fail.
        const int digit = u >= '0' && u <= '9'   ? u - '0'
                          : u >= 'a' && u <= 'f' ? u - 'a' + 10
                          : u >= 'A' && u <= 'F' ? u - 'A' + 10
                                                 : base;
        if (digit >= base) return std::nullopt;
    }
    bool ok = false;
    const quint64 magnitude = digits.toULongLong(&ok, base);
    if (!ok) return std::nullopt;
    return WholeNumber{false, magnitude};
}

// Takes a leading sign off `text`; true when it was a minus.
bool TakeSign(QString* text) {
    const bool negative = text->startsWith(u'-');
    if (negative || text->startsWith(u'+')) text->remove(0, 1);
    return negative;
}

// Passes a failed parse through. A minus before zero is dropped, so "-0" becomes plain 0 and is
// not turned away by the forms that take no negative number.
std::optional<WholeNumber> WithSign(std::optional<WholeNumber> number, bool negative) {
    if (number) number->negative = negative && number->magnitude != 0;
    return number;
}

std::optional<WholeNumber> ParseWholeNumber(const QString& value) {
    QString text = value.trimmed();
    const bool negative = TakeSign(&text);
    // The "0x" test has to come before the octal one, as "0x10" starts with a zero too. With the
    // sign already off, "-0x10" gives -16.
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return WithSign(ParseDigits(text.mid(2), 16), negative);
    // A lone "0" is left to the decimal case, because nothing would remain once its zero is cut.
    // "010" gives 8, while "08" is no octal number and gives nullopt.
    if (text.size() > 1 && text.startsWith(u'0'))
        return WithSign(ParseDigits(text.mid(1), 8), negative);
    return WithSign(ParseDigits(text, 10), negative);
}

QString Decimal(const WholeNumber& number) {
    return (number.negative ? QStringLiteral("-") : QString()) + QString::number(number.magnitude);
}

enum class Radix { None, Decimal, Hexadecimal, Binary };

// How the control reads a whole number, if it reads one.
Radix RadixOf(const ParameterControl& control) {
    // The validator's type decides first; the control's own type counts only when that names no
    // numeric range. A numericRange field is binary when its edit format is "%b", otherwise
    // decimal.
    const QString type = control.validator ? control.validator->type : QString();
    if (type == u"numericRange_hex" || type == u"numericRange_Hexa") return Radix::Hexadecimal;
    if (type == u"numericRange_bin") return Radix::Binary;
    if (type == u"numericRange")
        return control.editFormat == u"%b" ? Radix::Binary : Radix::Decimal;
    if (type == u"numericRange_double") return Radix::Decimal;
    if (control.type == u"FdtComboBoxControl" || control.type == u"FdtOptionControl")
        return Radix::Decimal;
    return Radix::None;
}

QString Quoted(const QString& text) {
    return QStringLiteral("\u201C%1\u201D").arg(text);
}

std::optional<ControlValidator> ValidatorOf(const XmlNode& element) {
    for (const XmlNode& child : element.ChildElements()) {
        if (child.LocalName() != u"Validator") continue;
        return ControlValidator{child.Attribute(QLatin1String("type")),
                                child.Attribute(QLatin1String("min")),
                                child.Attribute(QLatin1String("max")),
                                child.Attribute(QLatin1String("step"))};
    }
    return std::nullopt;
}

// The leading decimal digits of a view id, as the layout's reader takes them.
int LenientViewId(const QString& text) {
    // Nine digits at most keep the number within an int: 999999999 is below 2147483647. "12a"
    // gives 12, and a text with no leading digit gives 0.
    qsizetype end = 0;
    while (end < text.size() && end < 9 && text.at(end).isDigit()) ++end;
    return end == 0 ? 0 : text.left(end).toInt();
}

}  // namespace

ParameterTarget TargetOfTag(const QString& tag) {
    static const QRegularExpression variable(
        QStringLiteral("^([0-9A-Fa-f]{4})sub([0-9A-Fa-f]{2})$"));
    const QRegularExpressionMatch match = variable.match(tag);
    ParameterTarget target;
    if (!match.hasMatch()) {
        target.key = tag;
        return target;
    }
    target.isVariable = true;
    // The pattern allows four and two hexadecimal digits, so the values cannot exceed 0xFFFF and
    // 0xFF and the casts lose nothing. "2000sub0A" gives index 0x2000 and sub-index 10.
    target.index = static_cast<std::uint16_t>(match.captured(1).toUShort(nullptr, 16));
    target.subIndex = static_cast<std::uint8_t>(match.captured(2).toUShort(nullptr, 16));
    return target;
}

bool CParameterControls::Read(const QString& layoutXml, const QString& controlDataXml) {
    // Starts from an empty table, so after a false return no control of an earlier layout is left
    // and FirstViewId is -1.
    m_controls.clear();
    m_firstViewId = -1;
    const XmlDocumentPtr layout = LoadXmlDocument(layoutXml);
    if (!layout) return false;

    // The parentheses take the first ApplicationArea of the whole document; without them [1] would
    // apply within each parent.
    const XmlNode area = layout->SelectSingleNode(QStringLiteral("(//ApplicationArea)[1]"));
    const auto addControls = [this](const XmlNode& view) {
        for (const XmlNode& element : view.ChildElements()) {
            const QString tag = element.Attribute(QLatin1String("tag"));
            // The first element with a tag wins; a repeat in another view or page does not replace
            // it.
            if (tag.isEmpty() || m_controls.contains(tag)) continue;
            ParameterControl control;
            control.type = element.LocalName();
            control.label = element.Attribute(QLatin1String("label"));
            control.editFormat = element.Attribute(QLatin1String("editFormat"));
            control.validator = ValidatorOf(element);
            control.target = TargetOfTag(tag);
            m_controls.insert(tag, control);
        }
    };
    if (area) {
        for (const XmlNode& view : area.ChildElements()) {
            const QString name = view.LocalName();
            if (name != u"GenericView" && name != u"TabbedContainer") continue;
            // Set once, by the first view or tabbed container. A missing or unreadable id reads as
            // 0, so -1 is left only when the layout has neither.
            if (m_firstViewId < 0) m_firstViewId = LenientViewId(view.Attribute(QLatin1String("viewId")));
            if (name == u"GenericView") {
                addControls(view);
                continue;
            }
            for (const XmlNode& page : view.ChildElements())
                if (page.LocalName() == u"GenericView") addControls(page);
        }
    }

    if (controlDataXml.trimmed().isEmpty()) return true;
    const XmlDocumentPtr data = LoadXmlDocument(controlDataXml);
    if (!data) {
        // The failed load gives no cause, so the text is diagnosed for its line and reason. Read
        // still succeeds, since the controls of the layout work without this data.
        const XmlLoadProblem problem = DiagnoseXmlText(controlDataXml);
        qCWarning(lcParameters).noquote()
            << QStringLiteral("control data of the DTM:%1: error: %2; the views show the DTM's "
                              "values without them")
                   .arg(problem.line)
                   .arg(problem.reason);
        return true;
    }
    for (const XmlNode& element : data->SelectNodes(QStringLiteral("//ControlData"))) {
        const auto found = m_controls.find(element.Attribute(QLatin1String("tag")));
        // Data for a tag the layout does not have are dropped, and hasData makes a second
        // ControlData of the same tag lose to the first.
        if (found == m_controls.end() || found->hasData) continue;
        ParameterControl& control = *found;
        control.hasData = true;
        // This replaces the layout's validator even when the element has none, so the control is
        // then left without one.
        control.validator = ValidatorOf(element);
        // The names tag, modified and semanticError are left out because WriteControlData sets its
        // own; an old semanticError kept here would come back with every new value. The value is
        // optional, so an absent one differs from an empty one.
        for (const XmlNode& attribute : element.SelectNodes(QStringLiteral("@*"))) {
            const QString name = attribute.Name();
            if (name == u"value")
                control.value = attribute.Text();
            else if (name != u"tag" && name != u"modified" && name != u"semanticError")
                control.attributes.append({name, attribute.Text()});
        }
        for (const XmlNode& collection : element.ChildElements()) {
            if (collection.LocalName() != u"ChoiceCollection") continue;
            control.hasChoices = true;
            for (const XmlNode& choice : collection.ChildElements()) {
                if (choice.LocalName() != u"Choice") continue;
                control.choices.append({choice.Attribute(QLatin1String("caption")),
                                        choice.Attribute(QLatin1String("tag"))});
            }
            break;
        }
    }
    return true;
}

// The pointer leads into the hash and holds only until the next Read, which clears it.
const ParameterControl* CParameterControls::Find(const QString& tag) const {
    const auto found = m_controls.constFind(tag);
    return found == m_controls.cend() ? nullptr : &*found;
}

QString CParameterControls::NameOf(const QString& tag) const {
    const ParameterControl* control = Find(tag);
    return control && !control->label.trimmed().isEmpty() ? control->label.trimmed() : tag;
}

// Takes the Control elements right below the root, whatever the root is called. A list that does
// not load gives no tags, so a refresh over it writes nothing.
QStringList TagsOfControlList(const QString& controlListXml) {
    QStringList tags;
    const XmlDocumentPtr list = LoadXmlDocument(controlListXml);
    if (!list) return tags;
    for (const XmlNode& control : list->SelectNodes(QStringLiteral("/*/Control")))
        tags.append(control.Attribute(QLatin1String("tag")));
    return tags;
}

// For "0x185" a decimal field gets "389", a hexadecimal one "0x185" and a binary one "110000101".
QString ShownValue(const QString& value, const ParameterControl& control) {
    const Radix radix = RadixOf(control);
    if (radix == Radix::None) return value;
    const std::optional<WholeNumber> number = ParseWholeNumber(value);
    if (!number) return value;
    switch (radix) {
        case Radix::Decimal:
            return Decimal(*number);
        case Radix::Hexadecimal:
            // This form has no sign, so a negative number is shown in the DTM's own text instead
            // of losing its minus.
            if (number->negative) return value;
            return QStringLiteral("0x") + QString::number(number->magnitude, 16).toUpper();
        case Radix::Binary:
            if (number->negative) return value;
            return QString::number(number->magnitude, 2);
        case Radix::None:
            break;
    }
    return value;
}

// The way back from ShownValue: "1f" in a hexadecimal field becomes "0x1F", "101" in a binary one
// "5". Text that does not parse, including a number beyond 64 bits, falls to the last line and
// goes out untouched.
QString DtmValue(const QString& text, const ParameterControl& control) {
    const Radix radix = RadixOf(control);
    const QString trimmed = text.trimmed();
    if (radix == Radix::Hexadecimal) {
        const bool prefixed = trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
        if (const auto number = ParseDigits(prefixed ? trimmed.mid(2) : trimmed, 16))
            return QStringLiteral("0x") + QString::number(number->magnitude, 16).toUpper();
    } else if (radix == Radix::Binary) {
        if (const auto number = ParseDigits(trimmed, 2)) return QString::number(number->magnitude);
    } else if (radix == Radix::Decimal && control.validator &&
               control.validator->type == u"numericRange") {
        // The field reads "010" as ten, a device file as eight: the DTM is given the number
        // the field took, in the file's own decimal form.
        QString digits = trimmed;
        // Base 10 is given outright, where ParseWholeNumber would go by the leading zero: "-010"
        // leaves as "-10", not "-8".
        const bool negative = TakeSign(&digits);
        if (const auto number = WithSign(ParseDigits(digits, 10), negative))
            return Decimal(*number);
    }
    return text;
}

QString ValidatorRefusal(const QString& text, const ParameterControl& control) {
    const QString entered = text.trimmed().isEmpty()
                                ? QCoreApplication::translate("ParameterControls", "An empty value")
                                : Quoted(text);
    if (!control.validator)
        return QCoreApplication::translate("ParameterControls", "%1 is not a value of this field")
            .arg(entered);
    const ControlValidator& validator = *control.validator;
    QString kind;
    if (validator.type == u"numericRange")
        kind = control.editFormat == u"%b"
                   ? QCoreApplication::translate("ParameterControls", "binary whole numbers")
                   : QCoreApplication::translate("ParameterControls", "whole numbers");
    else if (validator.type == u"numericRange_double")
        kind = QCoreApplication::translate("ParameterControls", "numbers");
    else if (validator.type == u"numericRange_hex" || validator.type == u"numericRange_Hexa")
        kind = QCoreApplication::translate("ParameterControls", "hexadecimal numbers");
    else if (validator.type == u"numericRange_bin")
        kind = QCoreApplication::translate("ParameterControls", "binary numbers");
    else
        return QCoreApplication::translate("ParameterControls", "%1 is not a value of this field")
            .arg(entered);
    // The four texts go in with one arg call, which fills all places in a single pass; with
    // chained calls a "%2" in what the user typed would be taken for a place. For "300" the text
    // may read that this field takes whole numbers from 0 to 255.
    QString refusal = QCoreApplication::translate(
                          "ParameterControls", "%1 is not taken: this field takes %2 from %3 to %4")
                          .arg(entered, kind, validator.min, validator.max);
    if (!validator.step.isEmpty())
        refusal +=
            QCoreApplication::translate("ParameterControls", " in steps of %1").arg(validator.step);
    return refusal;
}

void WriteControlData(CControlDataWriter& writer, const QString& tag,
                      const ParameterControl& control, const std::optional<QString>& value,
                      bool modified, const std::optional<QString>& error) {
    writer.AddControl(tag);
    for (const auto& [name, text] : control.attributes) writer.SetAttribute(name, text);
    // A value just read is converted for the field. The one from the control data goes out as the
    // DTM wrote it, and with neither no value is set.
    if (value)
        writer.SetValue(ShownValue(*value, control));
    else if (control.value)
        writer.SetValue(*control.value);
    writer.SetModified(modified);
    if (control.validator) {
        const ControlValidator& validator = *control.validator;
        writer.SetValidator(validator.type, validator.min, validator.max, validator.step);
    }
    if (control.hasChoices) {
        for (const auto& [caption, choiceTag] : control.choices) writer.AddChoice(caption, choiceTag);
    }
    if (error) writer.SetAttribute(QStringLiteral("semanticError"), *error);
}

}  // namespace tavrik::parameters
