/*
 * Wraps a push button whose click is sent to the controller as an action event. Create makes the
 * button and connects it, Update applies tooltip, enabled state and label from XML, and
 * DestroyWindows cuts the connection before the button goes.
 */
#include "tavrik/controls/button_control.h"

#include "tavrik/common/block_events.h"
#include "tavrik/common/xml.h"
#include "tavrik/controls/control_names.h"
#include "tavrik/model/action_event.h"
#include "tavrik/model/ui_controller.h"

namespace tavrik {

CFdtButtonControl::CFdtButtonControl(int controlId, IApplicationView* parentView,
                                     IUIController* controller)
    : CFdtControlBase(controlId, parentView, controller, false) {
    SetControlWidth(150);
    SetControlHeight(28);
}

CFdtButtonControl::~CFdtButtonControl() {
    DestroyWindows();
}

void CFdtButtonControl::Create() {
    QWidget* parent = ParentWindow();
    if (!parent || m_button) return;
    m_button = new QPushButton(parent);
    const QFont font = DefaultGuiFont();
    // A child widget inherits its parent's font, so one is set only where the parent's differs.
    if (parent->font() != font) m_button->setFont(font);
    m_button->setFocusPolicy(Qt::StrongFocus);
    m_button->setGeometry(0, 0, ClampExtent(GetControlWidth()), ClampExtent(GetControlHeight()));
    // The lambda captures this control, but the connection's context is the button and does not
    // end with the control. The handle is kept so that DestroyWindows can cut it.
    m_clickConnection =
        QObject::connect(m_button, &QPushButton::clicked, m_button, [this] { OnClicked(); });
    NameWindows();
    RefreshEnabledState();
    m_button->show();
}

void CFdtButtonControl::DestroyWindows() {
    // A button deleted later must not call back into a control that is gone.
    QObject::disconnect(m_clickConnection);
    DestroyWindow(m_button);
}

void CFdtButtonControl::Destroy() {
    DestroyWindows();
}

void CFdtButtonControl::SetLabel(const QString& label) {
    if (m_button) m_button->setText(label);
    // Qt would name the button after its text with the '&' taken as a mnemonic mark.
    if (m_button) m_button->setAccessibleName(label);
}

QString CFdtButtonControl::GetTypeName() {
    return control_names::kButtonControl;
}

void CFdtButtonControl::Update(const XmlNode& data) {
    CBlockEvents block(BlockEventsFlag());
    ApplyTooltipAttribute(data, m_button);
    ReadEnabled(data);
    const QString label(control_names::kLabel);
    if (data.HasAttribute(label)) SetLabel(data.Attribute(label));
    RefreshEnabledState();
}

void CFdtButtonControl::SetInputEditable(bool editable) {
    if (m_button) m_button->setEnabled(editable);
}

void CFdtButtonControl::ApplyDescriptionEnabled(bool enabled) {
    // A description can disable the button, but its enabling counts only while the control is
    // editable.
    SetInputEditable(enabled && IsEditable());
}

void CFdtButtonControl::OnClicked() {
    IUIController* controller = Controller();
    // The state is checked again at the click, so a button that still looks enabled sends nothing
    // while events are blocked or input is not editable.
    if (!controller || EventsBlocked() || !IsInputEditable()) return;
    const CWidgetCallback callback(*this);
    CActionEventImpl event(m_actionId);
    event.SetTag(GetTag());
    // What comes back is not looked at; and Qt must never see an exception come out of a
    // signal it emits.
    try {
        // The handler may delete this control, so nothing after this call uses a member.
        controller->FireEvent(event);
    } catch (...) {
    }
}

std::vector<QWidget*> CFdtButtonControl::LayoutWindows() const {
    if (!m_button) return {};
    return {m_button.data()};
}

void CFdtButtonControl::NameWindows() {
    if (m_button) m_button->setObjectName(WindowName());
}

}  // namespace tavrik
