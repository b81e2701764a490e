#include "controls/option_button.h"

#include "controls/option_control.h"

namespace tavrik {

COptionButton::COptionButton(const QString& tag, CFdtOptionControl* owner, QWidget* parent)
    : QRadioButton(parent), m_tag(tag), m_owner(owner) {
    // The option control's button group keeps its buttons exclusive; buttons of different
    // controls share the view as parent and must not exclude each other.
    setAutoExclusive(false);
    connect(this, &QAbstractButton::clicked, this, &COptionButton::OnClicked);
}

void COptionButton::OnClicked() {
    if (m_owner) m_owner->OnOptionClick(m_tag);
}

}  // namespace tavrik
