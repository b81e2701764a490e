/*
 * Builds the row of four windows and carries the value both ways between control data and the
 * list. Update reads choices and value and puts them on the list through ShowIndex; a pick by the
 * user arrives in OnSelectionChange, which fires it to the controller. Both paths record the entry
 * in m_shownIndex, the one to return to when a pick is refused. Signal blockers in Refill and
 * ShowIndex keep the program's own changes from being taken for picks.
 */
#include "tavrik/controls/combo_box_control.h"

#include "tavrik/common/block_events.h"
#include "tavrik/common/xml.h"
#include "tavrik/controls/control_names.h"
#include "tavrik/controls/field_accessibility.h"
#include "tavrik/controls/label_column.h"
#include "tavrik/model/combo_box_set_event.h"
#include "tavrik/model/ui_controller.h"
#include "tavrik/model/value_conversion.h"

#include <QEvent>
#include <QFontDatabase>
#include <QSignalBlocker>

#include <vector>

namespace tavrik {

namespace {

// A combo box makes its popup list on every change of its font, to hand the font on; a list
// made later takes the box's font by itself. So the font the box is given as it is made,
// before anything of it is measured or shown, skips that, and the list is made when first
// needed.
class CComboBoxWindow : public QComboBox {
public:
    using QComboBox::QComboBox;

    // Inside, setFont is the parameter, which hides QWidget::setFont, and it is called with this
    // box as its argument. The flag is up only during that call, so later font changes reach
    // QComboBox and are handed on to the popup list.
    template <class SetFont>
    void SetFirstFont(SetFont setFont) {
        m_settingFirstFont = true;
        setFont(this);
        m_settingFirstFont = false;
    }

protected:
    void changeEvent(QEvent* event) override {
        // Goes past QComboBox straight to QWidget, which still handles the change for the box
        // itself. Other events take the usual way even while the flag is up.
        if (m_settingFirstFont && event->type() == QEvent::FontChange) {
            QWidget::changeEvent(event);
            return;
        }
        QComboBox::changeEvent(event);
    }

private:
    bool m_settingFirstFont = false;
};

}  // namespace

CChoiceCollection ReadChoices(const XmlNode& element) {
    CChoiceCollection choices;
    for (const XmlNode& choice : DescendantElements(element, control_names::kChoice)) {
        // An absent attribute reads as the empty text.
        choices.Add(CChoice(choice.Attribute(control_names::kCaption),
                            choice.Attribute(control_names::kTag)));
    }
    return choices;
}

XmlNode FindChoiceCollection(const XmlNode& element) {
    const std::vector<XmlNode> found =
        DescendantElements(element, control_names::kChoiceCollection, true);
    // A null node tests false in Update, which then keeps the choices it has.
    return found.empty() ? XmlNode() : found.front();
}

CFdtComboBoxControl::CFdtComboBoxControl(int controlId, IApplicationView* parentView,
                                         IUIController* controller, bool enableIconTooltip)
    : CFdtControlBase(controlId, parentView, controller, enableIconTooltip) {
    UseLabelledInputGeometry();
}

CFdtComboBoxControl::~CFdtComboBoxControl() {
    DestroyWindows();
}

void CFdtComboBoxControl::Create() {
    QWidget* parent = ParentWindow();
    if (!parent || m_combo) return;
    CreateLabelAndIndicator(parent, m_labelWindow, m_indicatorWindow);

    // Kept in 64 bits, so that the sum for the unit's place below is clamped only once it is
    // complete. A list at 160 with a width of 200 and a gap of 5 puts the unit at 365.
    const qint64 comboX = InputX();
    auto* combo = new CComboBoxWindow(parent);
    combo->SetFirstFont([](QWidget* window) { UseDefaultGuiFont(window); });
    m_combo = combo;
    m_combo->setEditable(false);
    m_combo->setMaxVisibleItems(m_visibleItems);
    m_combo->setGeometry(ClampCoordinate(comboX), 0, ClampExtent(GetControlWidth()),
                         ClampExtent(GetControlHeight()));
    m_selectionConnection = QObject::connect(m_combo, &QComboBox::currentIndexChanged, m_combo,
                                             [this](int) { OnSelectionChange(); });

    m_unitWindow = new QLabel(parent);
    UseDefaultGuiFont(m_unitWindow);
    m_unitWindow->setTextFormat(Qt::PlainText);
    m_unitWindow->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_unitWindow->setGeometry(ClampCoordinate(comboX + GetControlWidth() + GetUnitGap()), 0,
                              ClampExtent(GetUnitWidth()), ClampExtent(GetUnitHeight()));

    // SetChoices may have been called before there was a list, and then it only stored the
    // choices; here they reach the new one.
    Refill();
    NameWindows();
    RefreshEnabledState();
    for (QWidget* window : LayoutWindows()) window->show();
}

void CFdtComboBoxControl::DestroyWindows() {
    // The connected lambda holds a bare pointer to this control, while the connection has the list
    // as its context. Cutting it first means that nothing the list does while it goes away can
    // call back into the control.
    QObject::disconnect(m_selectionConnection);
    DestroyWindow(m_labelWindow);
    DestroyWindow(m_indicatorWindow);
    DestroyWindow(m_combo);
    DestroyWindow(m_unitWindow);
}

void CFdtComboBoxControl::Destroy() {
    DestroyWindows();
}

void CFdtComboBoxControl::SetLabel(const QString& label) {
    // Once an item is chosen a screen reader here hears the item as the list's name, and the
    // label through the buddy's "labelled by" relation.
    ShowLabel(m_labelWindow, label, m_combo);
    if (m_combo) m_combo->setAccessibleName(label);
}

QString CFdtComboBoxControl::GetTypeName() {
    return control_names::kComboBoxControl;
}

void CFdtComboBoxControl::Update(const XmlNode& data) {
    CBlockEvents block(BlockEventsFlag());
    SetRefreshing(false);
    if (const XmlNode collection = FindChoiceCollection(data)) {
        const CChoiceCollection choices = ReadChoices(collection);
        // The choices must be in place before the value is read: SelectByTag looks the tag up in
        // m_choices, and ShowIndex checks the index against the entries in the list. Equal choices
        // are not filled in again.
        if (!choices.Equals(m_choices)) SetChoices(choices);
    }
    ReadAvailable(data);
    if (!IsAvailable()) ShowIndex(-1);
    const QString value(control_names::kValue);
    // Data without a value attribute clear the selection; the earlier one is not kept.
    if (data.HasAttribute(value))
        ShowIndex(m_choices.SelectByTag(data.Attribute(value)));
    else
        ShowIndex(-1);
    ReadSemanticError(data);
    ApplyTooltipAttribute(data, m_labelWindow);
    ApplyLabelAttribute(data);
    ApplyTextAttribute(data, control_names::kUnit, m_unitWindow);
    ReadRefreshing(data);
    ReadEnabled(data);
    RefreshEnabledState();
    Show(ReadVisible(data));
    ReadModified(data);
    // Comes last, so that the indicator is chosen after the readers above have taken in the new
    // data.
    RefreshIndicator();
}

void CFdtComboBoxControl::SetInputEditable(bool editable) {
    if (m_combo) m_combo->setEnabled(editable);
}

void CFdtComboBoxControl::SetChoices(const CChoiceCollection& choices) {
    m_choices = choices;
    Refill();
}

// Entries go in by the order of m_choices, so an index in the list is also an index there;
// OnSelectionChange relies on this. Clearing and filling can change the current index, and without
// the blocker that would look like a pick by the user.
void CFdtComboBoxControl::Refill() {
    if (!m_combo) return;
    const QSignalBlocker blocker(m_combo.data());
    m_combo->clear();
    QStringList captions;
    captions.reserve(m_choices.Count());
    for (int i = 0; i < m_choices.Count(); ++i) captions.append(m_choices.GetAt(i).GetCaption());
    m_combo->addItems(captions);
    // A Qt list selects its first entry when it gets entries; this one starts with none.
    m_shownIndex = -1;
    m_combo->setCurrentIndex(-1);
}

// Any index outside the list means no selection: with 3 entries, 0 to 2 are shown, while 3 becomes
// -1.
void CFdtComboBoxControl::ShowIndex(int index) {
    if (!m_combo) return;
    const QSignalBlocker blocker(m_combo.data());
    m_shownIndex = index >= 0 && index < m_combo->count() ? index : -1;
    m_combo->setCurrentIndex(m_shownIndex);
}

void CFdtComboBoxControl::SetUnitText(const QString& text) {
    if (m_unitWindow) m_unitWindow->setText(text);
    // The unit is part of the list's accessible description, which has to be made again when it
    // changes.
    DescribeInputs();
}

void CFdtComboBoxControl::DescribeInputs() {
    if (!m_combo) return;
    SetAccessibleDescription(
        m_combo, InputDescription(QString(), m_unitWindow ? m_unitWindow->text() : QString()));
    // This text leaves out the unit, which only the description above carries.
    TellFieldState(m_combo, InputDescription(QString()));
}

void CFdtComboBoxControl::Show(bool visible) {
    for (QWidget* window : LayoutWindows()) window->setVisible(visible);
}

void CFdtComboBoxControl::RefreshIndicator() {
    ShowIndicator(m_indicatorWindow, StateInputs());
}

void CFdtComboBoxControl::OnSelectionChange() {
    if (EventsBlocked() || !m_combo) return;
    if (!IsInputEditable()) {
        // The list has already moved to the picked entry. If entry 1 was shown and 2 picked, this
        // puts it back on 1, and as ShowIndex blocks signals the step back does not come in here
        // again.
        ShowIndex(m_shownIndex);
        return;
    }
    // Recorded before the event is fired, so that an update made during FireEvent can put its own
    // entry here and have it stay.
    m_shownIndex = m_combo->currentIndex();
    const CWidgetCallback callback(*this);
    if (IUIController* controller = Controller()) {
        const int index = m_shownIndex;
        CComboBoxSetEventImpl event(GetViewId(), GetControlId(), GetTag(), m_choices.GetAt(index),
                                    index);
        controller->FireEvent(event);
        // Handling the event may have destroyed this control. No member may be touched before this
        // test, and that includes the failure text and the indicator below.
        if (!callback.ControlAlive()) return;
        if (event.IsFailed()) TakeEventFailure(event.GetFailureText());
    }
    RefreshIndicator();
}

std::vector<QWidget*> CFdtComboBoxControl::LayoutWindows() const {
    std::vector<QWidget*> windows;
    for (QWidget* window :
         {static_cast<QWidget*>(m_labelWindow.data()),
          static_cast<QWidget*>(m_indicatorWindow.data()), static_cast<QWidget*>(m_combo.data()),
          static_cast<QWidget*>(m_unitWindow.data())}) {
        // Windows that do not exist are left out, so Create and Show can use each entry without a
        // null test; before Create the result is empty.
        if (window) windows.push_back(window);
    }
    return windows;
}

// The list bears the plain name and the others add a suffix: with the name "speed", the unit
// becomes "speed.unit".
void CFdtComboBoxControl::NameWindows() {
    const QString name = WindowName();
    if (m_combo) m_combo->setObjectName(name);
    if (m_labelWindow) m_labelWindow->setObjectName(name + QStringLiteral(".label"));
    if (m_indicatorWindow) m_indicatorWindow->setObjectName(name + QStringLiteral(".indicator"));
    if (m_unitWindow) m_unitWindow->setObjectName(name + QStringLiteral(".unit"));
}

}  // namespace tavrik
