#include "tavrik/controls/option_button.h"

#include "tavrik/controls/option_control.h"

namespace tavrik {

COptionButton::COptionButton(const QString& tag, CFdtOptionControl* owner, QWidget* parent)
    : QRadioButton(parent), m_tag(tag), m_owner(owner) {
    // Buttons of different controls share the view as parent; the option control's button
    // group keeps each control's buttons exclusive among themselves, and a button in a group
    // follows the group rather than its siblings. Left auto-exclusive, the button is still
    // announced as a radio button, not as a check box.
    connect(this, &QAbstractButton::clicked, this, &COptionButton::OnClicked);
}

void COptionButton::OnClicked() {
    if (m_owner) m_owner->OnOptionClick(m_tag);
}

}  // namespace tavrik
