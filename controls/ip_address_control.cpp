/*
 * Carries an IPv4 address between the edit model and a field of four parts, as dotted decimal
 * text. Update brings a value in, keeps its text as the last value and shows the address. When the
 * focus leaves the field, OnFieldKillFocus compares the shown address with that last value and has
 * Commit fire an event if they differ. The window pointers may be null, before Create for one, so
 * the methods that use them check first.
 */
#include "tavrik/controls/ip_address_control.h"

#include "tavrik/common/block_events.h"
#include "tavrik/common/xml.h"
#include "tavrik/controls/control_names.h"
#include "tavrik/controls/field_accessibility.h"
#include "tavrik/controls/ip_address_field.h"
#include "tavrik/controls/label_column.h"
#include "tavrik/model/text_data_set_event.h"
#include "tavrik/model/ui_controller.h"
#include "tavrik/model/value_conversion.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QStringList>

namespace tavrik {

namespace {

// Spelled exactly as GetAddressText writes the address 0, so a control without a field, or with an
// empty one, compares as unchanged.
const QString kNoAddress = QStringLiteral("0.0.0.0");

}  // namespace

CFdtIPAddressControl::CFdtIPAddressControl(int controlId, IApplicationView* parentView,
                                           IUIController* controller, bool enableIconTooltip)
    : CFdtControlBase(controlId, parentView, controller, enableIconTooltip),
      m_lastValue(kNoAddress) {
    UseLabelledInputGeometry();
}

CFdtIPAddressControl::~CFdtIPAddressControl() {
    DestroyWindows();
}

void CFdtIPAddressControl::Create() {
    QWidget* parent = ParentWindow();
    if (!parent || m_address) return;
    CreateLabelAndIndicator(parent, m_labelWindow, m_indicatorWindow);

    const qint64 addressX = InputX();
    m_address = new CIPAddressField(parent);
    UseDefaultGuiFont(m_address);
    m_address->setGeometry(ClampCoordinate(addressX), 0, ClampExtent(GetControlWidth()),
                           ClampExtent(GetControlHeight()));
    // The field is the context object, so the connection ends with the field but not with the
    // control. The lambda holds a bare this, which is why the handle is kept for DestroyWindows to
    // cut.
    m_focusConnection = QObject::connect(
        m_address, &CIPAddressField::partFocusLost, m_address,
        [this](QWidget* focusNow, Qt::FocusReason reason) { OnFieldKillFocus(focusNow, reason); });

    NameWindows();
    RefreshEnabledState();
    for (QWidget* window : LayoutWindows()) window->show();
}

void CFdtIPAddressControl::DestroyWindows() {
    // A field deleted later must not call back into a control that is gone.
    QObject::disconnect(m_focusConnection);
    DestroyWindow(m_labelWindow);
    DestroyWindow(m_indicatorWindow);
    DestroyWindow(m_address);
}

void CFdtIPAddressControl::Destroy() {
    DestroyWindows();
}

namespace {

// The field and each of its four parts, which are the widgets that take the focus.
void NameAddressWindows(CIPAddressField* address, const QString& label) {
    if (!address) return;
    address->setAccessibleName(label);
    // With the label "Gateway" the first part is named "Gateway, part 1 of 4". The parts need
    // names of their own because a reader announces the widget that has the focus, not the frame
    // around it.
    for (int i = 0; i < CIPAddressField::kPartCount; ++i) {
        if (QLineEdit* part = address->Part(i))
            part->setAccessibleName(
                QCoreApplication::translate("CFdtIPAddressControl", "%1, part %2 of %3")
                    .arg(label)
                    .arg(i + 1)
                    .arg(CIPAddressField::kPartCount));
    }
}

}  // namespace

void CFdtIPAddressControl::SetLabel(const QString& label) {
    ShowLabel(m_labelWindow, label, m_address);
    NameAddressWindows(m_address, label);
}

QString CFdtIPAddressControl::GetTypeName() {
    return control_names::kIPAddressControl;
}

void CFdtIPAddressControl::Update(const XmlNode& data) {
    // While events are blocked Commit returns at once, so a focus loss that the update itself
    // causes, by disabling or hiding the field, sends nothing back to the model.
    CBlockEvents block(BlockEventsFlag());
    SetRefreshing(false);
    m_lastValue = kNoAddress;
    ReadAvailable(data);
    ReadSemanticError(data);
    ApplyLabelAttribute(data);
    ApplyTooltipAttribute(data, m_labelWindow);
    ReadRefreshing(data);
    ReadModified(data);
    const QString value(control_names::kValue);
    if (data.HasAttribute(value)) {
        m_lastValue = data.Attribute(value);
        SetAddressText(m_lastValue);
    } else {
        SetAddressText(kNoAddress);
    }
    ReadEnabled(data);
    RefreshEnabledState();
    Show(ReadVisible(data));
    // Comes last, so that the indicator is chosen from the states read above.
    RefreshIndicator();
}

void CFdtIPAddressControl::SetInputEditable(bool editable) {
    // Qt disables children along with their parent, so the four parts need no call of their own.
    if (m_address) m_address->setEnabled(editable);
}

void CFdtIPAddressControl::OnFieldKillFocus(QWidget* focusNow, Qt::FocusReason reason) {
    // A part's own context menu takes the focus for a moment; the user is still in the field.
    if (reason == Qt::PopupFocusReason || !m_address) return;
    // Going from one part to another ends here. A null focusNow, when no widget of the program has
    // the focus, counts as leaving the field.
    if (focusNow && m_address->isAncestorOf(focusNow)) return;
    const CWidgetCallback callback(*this);
    // Qt must never see an exception come out of an event handler.
    try {
        if (!HasChanged()) return;
        Commit();
        // The model may destroy this control while it handles the event, so no member is touched
        // before this check.
        if (callback.ControlAlive()) RefreshIndicator();
    } catch (...) {
    }
}

void CFdtIPAddressControl::Show(bool visible) {
    for (QWidget* window : LayoutWindows()) window->setVisible(visible);
}

void CFdtIPAddressControl::DescribeInputs() {
    if (!m_address) return;
    const QString description = InputDescription(QString());
    SetAccessibleDescription(m_address, description);
    for (int i = 0; i < CIPAddressField::kPartCount; ++i) {
        SetAccessibleDescription(m_address->Part(i), description);
        // Speaks only for a part that has the focus, so at most one of the four is heard.
        TellFieldState(m_address->Part(i), description);
    }
}

void CFdtIPAddressControl::RefreshIndicator() {
    ShowIndicator(m_indicatorWindow, StateInputs());
}

QString CFdtIPAddressControl::GetAddressText() const {
    const quint32 address = m_address ? m_address->Address() : 0;
    QStringList parts;
    for (int shift = 24; shift >= 0; shift -= 8) parts << FormatUInt32((address >> shift) & 0xFF);
    return parts.join(QLatin1Char('.'));
}

void CFdtIPAddressControl::SetAddressText(const QString& text) {
    if (!m_address) return;
    quint32 address = 0;
    if (!CIPAddressField::ParseAddress(text, &address)) address = 0;
    m_address->SetAddress(address);
}

bool CFdtIPAddressControl::HasChanged() const {
    return GetAddressText() != m_lastValue;
}

void CFdtIPAddressControl::Commit() {
    IUIController* controller = Controller();
    // Leaves the last value alone, so the address still counts as changed and the next focus loss
    // tries again.
    if (!controller || EventsBlocked() || !IsInputEditable()) return;
    const QString text = GetAddressText();
    // Set before the event is fired: a focus loss while the model handles it then finds no change
    // and does not send the address twice.
    m_lastValue = text;
    CTextDataSetEventImpl event(GetViewId(), GetControlId(), GetTag(), text, true);
    const auto alive = Lifetime();
    controller->FireEvent(event);
    if (alive.expired() || !event.IsFailed()) return;
    TakeEventFailure(event.GetFailureText());
    RefreshIndicator();
}

std::vector<QWidget*> CFdtIPAddressControl::LayoutWindows() const {
    std::vector<QWidget*> windows;
    for (QWidget* window : {static_cast<QWidget*>(m_labelWindow.data()),
                            static_cast<QWidget*>(m_indicatorWindow.data()),
                            static_cast<QWidget*>(m_address.data())}) {
        if (window) windows.push_back(window);
    }
    return windows;
}

void CFdtIPAddressControl::NameWindows() {
    const QString name = WindowName();
    if (m_address) {
        m_address->setObjectName(name);
        for (int i = 0; i < CIPAddressField::kPartCount; ++i) {
            if (QLineEdit* part = m_address->Part(i))
                part->setObjectName(name + QLatin1Char('.') + QString::number(i + 1));
        }
    }
    if (m_labelWindow) m_labelWindow->setObjectName(name + QStringLiteral(".label"));
    if (m_indicatorWindow) m_indicatorWindow->setObjectName(name + QStringLiteral(".indicator"));
}

}  // namespace tavrik
