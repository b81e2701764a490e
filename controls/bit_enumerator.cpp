/*
 * Reads the bit descriptions below an XML element into enumerators, and passes a click on a check
 * box to its control together with the box's mask. The enumerators come without boxes; the
 * control's Create adds them.
 */
#include "tavrik/controls/bit_enumerator.h"

#include "tavrik/common/string_utils.h"
#include "tavrik/common/xml.h"
#include "tavrik/controls/bit_enumerated_control.h"
#include "tavrik/controls/combo_box_control.h"
#include "tavrik/controls/control_description.h"
#include "tavrik/controls/control_names.h"

namespace tavrik {

CBitEnumeratedCheckBox::CBitEnumeratedCheckBox(quint32 mask, CFdtBitEnumeratedControl* owner,
                                               QWidget* parent)
    : QCheckBox(parent), m_mask(mask), m_owner(owner) {
    // clicked comes from the user or from click(), not from setChecked, so the control can set its
    // boxes without being called back.
    connect(this, &QAbstractButton::clicked, this, &CBitEnumeratedCheckBox::OnClicked);
}

void CBitEnumeratedCheckBox::OnClicked(bool checked) {
    if (m_owner) m_owner->OnBitClick(m_mask, checked);
}

std::vector<CBitEnumerator> ReadBitEnumerators(const XmlNode& element) {
    std::vector<CBitEnumerator> enumerators;
    for (const XmlNode& node : DescendantElements(element, control_names::kBitEnumerator)) {
        enumerators.emplace_back(node.Attribute(control_names::kLabel),
                                 node.Attribute(control_names::kTooltip),
                                 ParseLenientUnsigned(node.Attribute(control_names::kValue)));
    }
    return enumerators;
}

}  // namespace tavrik
