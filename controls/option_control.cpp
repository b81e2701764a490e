/*
 * Builds a column of radio buttons and keeps them in step with m_choices, which is the record of
 * what is selected. The choices have to be set before Create, which makes one button for each.
 * Control data and user clicks both change that record: data then have the buttons redrawn from
 * it, while an accepted click, already shown by Qt, goes to the controller as an event. A click
 * while the input is not editable leaves the record alone and has the buttons redrawn from it.
 */
#include "tavrik/controls/option_control.h"

#include "tavrik/common/block_events.h"
#include "tavrik/common/xml.h"
#include "tavrik/controls/combo_box_control.h"
#include "tavrik/controls/control_names.h"
#include "tavrik/controls/label_column.h"
#include "tavrik/model/option_set_event.h"
#include "tavrik/model/ui_controller.h"

namespace tavrik {

CFdtOptionControl::CFdtOptionControl(int controlId, IApplicationView* parentView,
                                     IUIController* controller, bool enableIconTooltip)
    : CFdtControlBase(controlId, parentView, controller, enableIconTooltip) {
    UseLabelGeometry();
    SetControlWidth(160);
    SetControlHeight(16);
}

CFdtOptionControl::~CFdtOptionControl() {
    // Destroy leaves the windows in place, so they go here.
    DestroyWindows();
}

void CFdtOptionControl::Create() {
    QWidget* parent = ParentWindow();
    // The label window stands for the whole set: once it exists, a further call changes nothing.
    if (!parent || m_labelWindow) return;
    CreateLabelAndIndicator(parent, m_labelWindow, m_indicatorWindow);

    m_group = std::make_unique<QButtonGroup>();
    m_box = new CChoiceGroup(parent);
    m_box->move(ClampCoordinate(InputX()), 0);
    // The offset runs in 64 bits and is narrowed only by ClampCoordinate, so a long column cannot
    // overflow it. With a height of 16 and a spacing of 10 the buttons start at 0, 26 and 52.
    qint64 y = 0;
    m_buttons.reserve(m_choices.Count());
    for (int i = 0; i < m_choices.Count(); ++i) {
        const CChoice& choice = m_choices.GetAt(i);
        // The box is the parent and already stands at InputX, so button positions count from its
        // corner and x stays 0.
        auto* button = new COptionButton(choice.GetTag(), this, m_box);
        UseDefaultGuiFont(button);
        button->setGeometry(0, ClampCoordinate(y), ClampExtent(GetControlWidth()),
                            ClampExtent(GetControlHeight()));
        // After the geometry: whether the caption fits decides its tooltip.
        button->SetCaption(choice.GetCaption());
        // Only the first button is a tab stop.
        if (i > 0) button->setFocusPolicy(Qt::ClickFocus);
        m_group->addButton(button, i);
        m_buttons.emplace_back(button);
        y += qint64(GetControlHeight()) + m_buttonSpacing;
    }
    m_box->FitToButtons();
    // New buttons start unchecked and enabled, so selection, names and enabled state are brought
    // up to date before anything is shown.
    ShowSelection();
    NameWindows();
    RefreshEnabledState();
    for (QWidget* window : LayoutWindows()) window->show();
}

void CFdtOptionControl::DestroyWindows() {
    // The group goes first: it would otherwise follow every button it loses.
    m_group.reset();
    DestroyWindow(m_labelWindow);
    DestroyWindow(m_indicatorWindow);
    for (QPointer<COptionButton>& button : m_buttons) {
        // The button holds a plain pointer to this control. Once that is null, a click that still
        // arrives does nothing.
        if (button) button->DetachOwner();
        DestroyWindow(button);
    }
    m_buttons.clear();
    // The box is the buttons' parent, so it goes only after each of them has been detached.
    DestroyWindow(m_box);
}

void CFdtOptionControl::SetLabel(const QString& label) {
    ShowLabel(m_labelWindow, label);
    if (m_box) m_box->SetLabel(label);
}

QString CFdtOptionControl::GetTypeName() {
    return control_names::kOptionControl;
}

void CFdtOptionControl::Update(const XmlNode& data) {
    // A click handled while the block holds would still select its choice but fire no event.
    CBlockEvents block(BlockEventsFlag());
    ApplyTooltipAttribute(data, m_labelWindow);
    ApplyLabelAttribute(data);
    ReadAvailable(data);
    ReadSemanticError(data);
    ReadModified(data);
    ReadRefreshing(data);
    const QString value(control_names::kValue);
    // Data without a value go back to the first choice; the current selection is not kept.
    m_choices.SelectByTag(data.HasAttribute(value) ? data.Attribute(value)
                                                   : m_choices.GetAt(0).GetTag());
    ShowSelection();
    ReadEnabled(data);
    RefreshEnabledState();
    RefreshIndicator();
}

void CFdtOptionControl::SetInputEditable(bool editable) {
    for (const QPointer<COptionButton>& button : m_buttons) {
        if (button) button->setEnabled(editable);
    }
}

void CFdtOptionControl::SetChoices(const CChoiceCollection& choices) {
    m_choices = choices;
    if (m_choices.GetSelected().IsEmpty()) m_choices.SelectByTag(m_choices.GetAt(0).GetTag());
}

void CFdtOptionControl::ShowSelection() {
    const CChoice& selected = m_choices.GetSelected();
    // An exclusive group keeps one button checked whatever is asked of it.
    if (m_group) m_group->setExclusive(false);
    for (const QPointer<COptionButton>& button : m_buttons) {
        // setChecked does not emit clicked, so redrawing the selection never comes back through
        // OnOptionClick.
        if (button)
            button->setChecked(!selected.IsEmpty() && button->GetTag() == selected.GetTag());
    }
    // Exclusive again, so that the user's next click clears the button checked before it.
    if (m_group) m_group->setExclusive(true);
}

void CFdtOptionControl::RefreshIndicator() {
    IndicatorInputs inputs = StateInputs();
    // Refreshing is kept but never shown by an option control.
    inputs.refreshing = false;
    ShowIndicator(m_indicatorWindow, inputs);
}

void CFdtOptionControl::OnOptionClick(const QString& tag) {
    if (tag == m_choices.GetSelected().GetTag()) return;
    // Qt has already checked the clicked button by now, so the unchanged selection has to be drawn
    // again.
    if (!IsInputEditable()) {
        ShowSelection();
        return;
    }
    // Taken before the event is fired, because a handler may delete this control; after that no
    // member may be touched.
    const CWidgetCallback callback(*this);
    m_choices.SelectByTag(tag);
    // Without a controller, or with events blocked, the choice is still selected and the indicator
    // refreshed; only the event is left out.
    if (IUIController* controller = Controller(); controller && !EventsBlocked()) {
        COptionSetEventImpl event(GetViewId(), GetControlId(), GetTag(), m_choices.GetSelected());
        controller->FireEvent(event);
        if (!callback.ControlAlive()) return;
        // A failed event does not take the selection back here; the failure is recorded before the
        // indicator is refreshed.
        if (event.IsFailed()) TakeEventFailure(event.GetFailureText());
    }
    RefreshIndicator();
}

void CFdtOptionControl::DescribeInputs() {
    const QString description = InputDescription(QString());
    for (const QPointer<COptionButton>& button : m_buttons)
        SetAccessibleDescription(button, description);
}

COptionButton* CFdtOptionControl::Button(int index) const {
    if (index < 0 || index >= ButtonCount()) return nullptr;
    return m_buttons[static_cast<size_t>(index)];
}

// The buttons are not listed one by one: as children of the box they are shown and moved with it.
std::vector<QWidget*> CFdtOptionControl::LayoutWindows() const {
    std::vector<QWidget*> windows;
    for (QWidget* window : {static_cast<QWidget*>(m_labelWindow.data()),
                            static_cast<QWidget*>(m_indicatorWindow.data()),
                            // An empty box takes no room.
                            static_cast<QWidget*>(m_buttons.empty() ? nullptr : m_box.data())}) {
        if (window) windows.push_back(window);
    }
    return windows;
}

void CFdtOptionControl::NameWindows() {
    const QString name = WindowName();
    if (m_labelWindow) m_labelWindow->setObjectName(name + QStringLiteral(".label"));
    if (m_indicatorWindow) m_indicatorWindow->setObjectName(name + QStringLiteral(".indicator"));
    if (m_box) m_box->setObjectName(name + QStringLiteral(".group"));
    // The number is the choice's index, so a control named n has buttons n.0, n.1 and so on.
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i]) m_buttons[i]->setObjectName(name + QLatin1Char('.') + QString::number(i));
    }
}

}  // namespace tavrik
