// What the parameter component knows of each control of the layout the DTM hands out: the
// variable or commissioning value its tag names, its type, label and validator, and the
// control data the DTM gave it, which every value shown carries along (a ControlData without
// its Validator would take the validator away).
#pragma once

#include <tavrik/component.h>

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace tavrik::parameters {

// A tag of "1018sub02" names the variable at index 1018h, sub-index 2; any other tag is a
// commissioning key ("NodeID").
struct ParameterTarget {
    bool isVariable = false;
    std::uint16_t index = 0;
    std::uint8_t subIndex = 0;
    QString key;
};
ParameterTarget TargetOfTag(const QString& tag);

struct ControlValidator {
    QString type;
    QString min;
    QString max;
    QString step;
};

struct ParameterControl {
    QString type;   // the element's name: FdtTextControl, FdtComboBoxControl, ...
    QString label;  // as the view shows it; may be empty
    QString editFormat;
    std::optional<ControlValidator> validator;  // the one the control checks input with
    // The DTM's ControlData of this tag, when it gave one: its attributes but value, modified
    // and semanticError, and its ChoiceCollection.
    bool hasData = false;
    QList<QPair<QString, QString>> attributes;
    std::optional<QString> value;
    bool hasChoices = false;
    QList<QPair<QString, QString>> choices;  // caption, tag
    ParameterTarget target;
};

class CParameterControls {
public:
    // Reads the controls of the layout's views and the first ControlData of each tag in
    // `controlDataXml`. False when the layout does not load as XML (the library's own load
    // tells why); control data that do not load are warned and left out.
    bool Read(const QString& layoutXml, const QString& controlDataXml);

    const ParameterControl* Find(const QString& tag) const;
    // The id of the first view of the layout, -1 when it has none.
    int FirstViewId() const { return m_firstViewId; }
    // The label of the control, or its tag when it has none.
    QString NameOf(const QString& tag) const;

private:
    QHash<QString, ParameterControl> m_controls;
    int m_firstViewId = -1;
};

// The tags of a view's control list (IApplicationView::GetControlList), in its order.
QStringList TagsOfControlList(const QString& controlListXml);

// `value` as the DTM writes it ("0x185", "10", "Output 1") in the form the control reads it:
// a whole number in decimal for a decimal field or a list of choices, in hexadecimal for a
// hexadecimal field, in binary for a binary one; anything else as it is.
QString ShownValue(const QString& value, const ParameterControl& control);
// The text the user entered in the form the DTM takes: a hexadecimal field's number with its
// "0x", a binary field's in decimal; anything else as entered.
QString DtmValue(const QString& text, const ParameterControl& control);
// Why the control's validator did not take `text`, in words.
QString ValidatorRefusal(const QString& text, const ParameterControl& control);

// One ControlData of `control` for its tag, showing `value` (or the DTM's own value of the
// control data when there is none), marked modified, and invalid with `error` when given.
void WriteControlData(CControlDataWriter& writer, const QString& tag,
                      const ParameterControl& control, const std::optional<QString>& value,
                      bool modified, const std::optional<QString>& error);

}  // namespace tavrik::parameters
