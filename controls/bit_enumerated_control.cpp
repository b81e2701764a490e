/*
 * Edits one unsigned 32-bit value through a column of check boxes, each tied to a bit mask.
 * SetEnumerators supplies the masks and labels, and Create builds the windows around them. From
 * then on m_value alone holds the state: Update takes it from XML, OnBitClick changes some of its
 * bits, and ShowValue brings the boxes into line with it. The windows sit in QPointers, which turn
 * null when a widget is deleted.
 */
#include "tavrik/controls/bit_enumerated_control.h"

#include "tavrik/common/block_events.h"
#include "tavrik/common/xml.h"
#include "tavrik/controls/combo_box_control.h"
#include "tavrik/controls/control_names.h"
#include "tavrik/controls/label_column.h"
#include "tavrik/model/bit_enum_set_event.h"
#include "tavrik/model/ui_controller.h"
#include "tavrik/model/validator_factory.h"
#include "tavrik/model/value_conversion.h"
#include "tavrik/views/application_view.h"

#include <QFontMetrics>

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace tavrik {

namespace {

// Room for the box itself and its gap before the label text.
constexpr int kCheckMarkWidth = 30;

// "bit<N>" after the lowest bit of the mask; a mask without bits has no bit number.
QString CheckBoxSuffix(quint32 mask) {
    // std::countr_zero gives 32 for a zero mask, a bit no 32-bit value has. Mask 0x0C ends in two
    // zero bits and becomes bit2, as mask 0x04 does.
    if (mask == 0) return QStringLiteral("bitnone");
    return QStringLiteral("bit%1").arg(std::countr_zero(mask));
}

}  // namespace

CFdtBitEnumeratedControl::CFdtBitEnumeratedControl(int controlId, IApplicationView* parentView,
                                                   IUIController* controller,
                                                   bool enableIconTooltip)
    : CFdtControlBase(controlId, parentView, controller, enableIconTooltip) {
    UseLabelGeometry();
    SetControlHeight(16);
}

CFdtBitEnumeratedControl::~CFdtBitEnumeratedControl() {
    // Destroy does nothing for this control, so its windows go here, and the boxes drop their
    // plain pointer to it while it still exists.
    DestroyWindows();
}

void CFdtBitEnumeratedControl::Create() {
    QWidget* parent = ParentWindow();
    if (!parent || m_labelWindow) return;
    CreateLabelAndIndicator(parent, m_labelWindow, m_indicatorWindow);

    const QFontMetrics metrics(DefaultGuiFont());
    for (const CBitEnumerator& enumerator : m_enumerators)
        m_widestLabel = std::max(m_widestLabel, metrics.horizontalAdvance(enumerator.GetLabel()));

    m_box = new CChoiceGroup(parent);
    m_box->move(ClampCoordinate(InputX()), 0);
    // Every box gets the width of the widest label plus the check mark: labels of 80 and 120
    // pixels give 150. The 64-bit sum cannot overflow before it is clamped.
    const int width = ClampExtent(qint64(m_widestLabel) + kCheckMarkWidth);
    qint64 y = 0;
    for (CBitEnumerator& enumerator : m_enumerators) {
        // Copied enumerators share their box pointer, so one may arrive with a box already made.
        // It is detached before it goes, so that it cannot call its old owner.
        if (CBitEnumeratedCheckBox* old = enumerator.GetCheckBox()) {
            old->DetachOwner();
            DestroyWidget(old);
        }
        auto* box = new CBitEnumeratedCheckBox(enumerator.GetMask(), this, m_box);
        UseDefaultGuiFont(box);
        box->setText(enumerator.GetLabel());
        // Qt would name the box after its text with the '&' taken as a mnemonic mark.
        box->setAccessibleName(enumerator.GetLabel());
        box->setGeometry(0, ClampCoordinate(y), width, ClampExtent(GetControlHeight()));
        enumerator.SetCheckBox(box);
        if (!enumerator.GetTooltip().isEmpty() && ParentView())
            ParentView()->SetToolTip(box, enumerator.GetTooltip());
        // With the initial height of 16 and spacing of 10, the boxes start at 0, 26 and 52.
        y += qint64(GetControlHeight()) + m_checkBoxSpacing;
    }
    m_box->FitToButtons();
    // These steps reach the boxes through the enumerators, so they must follow the loop. ShowValue
    // also brings in a value that Update read before there were boxes.
    DescribeInputs();
    ShowValue();
    NameWindows();
    RefreshEnabledState();
    for (QWidget* window : LayoutWindows()) window->show();
}

void CFdtBitEnumeratedControl::DestroyWindows() {
    DestroyWindow(m_labelWindow);
    DestroyWindow(m_indicatorWindow);
    // The boxes are children of m_box, so they are detached before their parent is destroyed.
    DestroyCheckBoxes();
    DestroyWindow(m_box);
}

void CFdtBitEnumeratedControl::DestroyCheckBoxes() {
    for (CBitEnumerator& enumerator : m_enumerators) {
        CBitEnumeratedCheckBox* box = enumerator.GetCheckBox();
        enumerator.SetCheckBox(nullptr);
        if (!box) continue;
        box->DetachOwner();
        DestroyWidget(box);
    }
}

void CFdtBitEnumeratedControl::SetLabel(const QString& label) {
    ShowLabel(m_labelWindow, label);
    if (m_box) m_box->SetLabel(label);
}

QString CFdtBitEnumeratedControl::GetTypeName() {
    return control_names::kBitEnumeratedControl;
}

void CFdtBitEnumeratedControl::Update(const XmlNode& data) {
    CBlockEvents block(BlockEventsFlag());
    IUIController* controller = Controller();
    // The validator is replaced before the value is read, so that RefreshIndicator at the end
    // judges the new value by the new rules.
    SetValidator(CreateValidator(data, TextResource(),
                                 controller ? controller->GetCustomValidatorFactory() : nullptr));
    ApplyTooltipAttribute(data, m_labelWindow);
    ApplyLabelAttribute(data);
    ReadRefreshing(data);
    ReadAvailable(data);
    const QString value(control_names::kValue);
    if (!IsAvailable()) {
        // An unavailable control falls back to 0, and a value attribute sent along with it is
        // ignored.
        m_value = 0;
        ShowValue();
    } else if (data.HasAttribute(value)) {
        // A value that is not an unsigned 32-bit number keeps the one shown.
        try {
            m_value = ParseUInt32(data.Attribute(value), 10);
            ShowValue();
        } catch (const std::exception&) {
        }
    }
    const QString inconsistent(control_names::kInconsistentFlag);
    // The attribute's presence alone marks the error, even when its text is empty.
    SetSemanticError(data.HasAttribute(inconsistent), data.Attribute(inconsistent));
    ReadEnabled(data);
    RefreshEnabledState();
    ReadModified(data);
    ReadRefreshing(data);
    RefreshIndicator();
}

void CFdtBitEnumeratedControl::SetInputEditable(bool editable) {
    for (const CBitEnumerator& enumerator : m_enumerators) {
        if (CBitEnumeratedCheckBox* box = enumerator.GetCheckBox()) box->setEnabled(editable);
    }
}

void CFdtBitEnumeratedControl::SetEnumerators(std::vector<CBitEnumerator> enumerators) {
    // The old boxes go first, because the assignment below drops the pointers through which they
    // are found.
    DestroyCheckBoxes();
    m_enumerators = std::move(enumerators);
}

void CFdtBitEnumeratedControl::SetValidator(std::unique_ptr<IValidator> validator) {
    m_validator = std::move(validator);
}

bool CFdtBitEnumeratedControl::IsInputValid() {
    if (!m_validator) return true;
    if (m_validator->Validate(FormatUInt32(m_value))) {
        m_validationMessage.clear();
        return true;
    }
    m_validationMessage = m_validator->GetMessage();
    return false;
}

void CFdtBitEnumeratedControl::RefreshIndicator() {
    IndicatorInputs inputs = StateInputs();
    // IsInputValid also rewrites m_validationMessage, so it has to run before the message is
    // copied.
    inputs.inputInvalid = !IsInputValid();
    inputs.validationMessage = m_validationMessage;
    ShowIndicator(m_indicatorWindow, inputs);
}

void CFdtBitEnumeratedControl::DescribeInputs() {
    for (const CBitEnumerator& enumerator : m_enumerators)
        SetAccessibleDescription(enumerator.GetCheckBox(),
                                 InputDescription(enumerator.GetTooltip()));
}

// A box needs all bits of its mask: with value 6, mask 2 is checked but mask 3 is not, since bit 0
// is missing. A zero mask always counts as checked.
void CFdtBitEnumeratedControl::ShowValue() {
    for (const CBitEnumerator& enumerator : m_enumerators) {
        if (CBitEnumeratedCheckBox* box = enumerator.GetCheckBox())
            box->setChecked((m_value & enumerator.GetMask()) == enumerator.GetMask());
    }
}

void CFdtBitEnumeratedControl::OnBitClick(quint32 mask, bool checked) {
    const CWidgetCallback callback(*this);
    // From value 5, checking mask 2 gives 7; unchecking mask 3 then gives 4.
    const quint32 newValue = checked ? (m_value | mask) : (m_value & ~mask);
    if (newValue != m_value && IsInputEditable()) {
        // The value is stored before the event is built, so that IsInputValid judges the new one
        // and handlers asking GetValue see it.
        m_value = newValue;
        if (IUIController* controller = Controller(); controller && !EventsBlocked()) {
            CBitEnumSetEventImpl event(GetViewId(), GetControlId(), GetTag(), m_value,
                                       IsInputValid());
            controller->FireEvent(event);
            // A handler may have destroyed this control during FireEvent; after that no member may
            // be touched, not even to refresh the boxes.
            if (!callback.ControlAlive()) return;
            if (event.IsFailed()) TakeEventFailure(event.GetFailureText());
        }
    }
    // The boxes follow the value: a click that changed no bit, or bits another box shares,
    // leaves no box out of step with it.
    ShowValue();
    RefreshIndicator();
}

CBitEnumeratedCheckBox* CFdtBitEnumeratedControl::CheckBox(int index) const {
    if (index < 0 || index >= static_cast<int>(m_enumerators.size())) return nullptr;
    return m_enumerators[static_cast<size_t>(index)].GetCheckBox();
}

// Create shows just the windows listed here, so a group without enumerators stays hidden.
std::vector<QWidget*> CFdtBitEnumeratedControl::LayoutWindows() const {
    std::vector<QWidget*> windows;
    for (QWidget* window :
         {static_cast<QWidget*>(m_labelWindow.data()),
          static_cast<QWidget*>(m_indicatorWindow.data()),
          // An empty box takes no room.
          static_cast<QWidget*>(m_enumerators.empty() ? nullptr : m_box.data())}) {
        if (window) windows.push_back(window);
    }
    return windows;
}

void CFdtBitEnumeratedControl::NameWindows() {
    const QString name = WindowName();
    if (m_labelWindow) m_labelWindow->setObjectName(name + QStringLiteral(".label"));
    if (m_indicatorWindow) m_indicatorWindow->setObjectName(name + QStringLiteral(".indicator"));
    if (m_box) m_box->setObjectName(name + QStringLiteral(".group"));
    for (const CBitEnumerator& enumerator : m_enumerators) {
        if (CBitEnumeratedCheckBox* box = enumerator.GetCheckBox())
            box->setObjectName(name + QLatin1Char('.') + CheckBoxSuffix(enumerator.GetMask()));
    }
}

}  // namespace tavrik
