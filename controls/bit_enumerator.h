// One bit (or group of bits) of a bit-enumerated control, as its description gives it, and
// the check box made for it. The control owns the check boxes; copies of an enumerator
// share the pointer to the one box, which the control deletes.
#pragma once

#include <QCheckBox>
#include <QPointer>
#include <QString>

#include <vector>

namespace tavrik {

class CFdtBitEnumeratedControl;
class XmlNode;

class CBitEnumeratedCheckBox : public QCheckBox {
public:
    CBitEnumeratedCheckBox(quint32 mask, CFdtBitEnumeratedControl* owner, QWidget* parent);

    quint32 GetMask() const { return m_mask; }
    // The control is going; no more callbacks.
    void DetachOwner() { m_owner = nullptr; }

private:
    void OnClicked(bool checked);

    quint32 m_mask;
    CFdtBitEnumeratedControl* m_owner;
};

class CBitEnumerator {
public:
    CBitEnumerator() = default;
    CBitEnumerator(const QString& label, const QString& tooltip, quint32 mask)
        : m_label(label), m_tooltip(tooltip), m_mask(mask) {}
    virtual ~CBitEnumerator() = default;
    CBitEnumerator(const CBitEnumerator&) = default;
    CBitEnumerator& operator=(const CBitEnumerator&) = default;

    const QString& GetLabel() const { return m_label; }
    const QString& GetTooltip() const { return m_tooltip; }
    quint32 GetMask() const { return m_mask; }
    CBitEnumeratedCheckBox* GetCheckBox() const { return m_checkBox; }
    void SetCheckBox(CBitEnumeratedCheckBox* checkBox) { m_checkBox = checkBox; }

private:
    QString m_label;
    QString m_tooltip;
    quint32 m_mask = 0;
    QPointer<CBitEnumeratedCheckBox> m_checkBox;
};

// The "BitEnumerator" elements anywhere below a control description, in document order:
// value (read leniently, so nothing is refused) is the mask, label and tooltip the texts.
std::vector<CBitEnumerator> ReadBitEnumerators(const XmlNode& element);

}  // namespace tavrik
