/*
 * Runs a single-line text input with its label, indicator and unit, and reports the user's edits
 * to the controller. The edit's modified mark stands for a change not yet sent: a value from
 * control data clears it, and Commit sends the text only while it is set. Enter and the loss of
 * focus lead to Commit, whereas a mere change only validates again and refreshes the indicator.
 * Firing the event can end the control's life, so code that follows a commit checks for that
 * before touching members.
 */
#include "tavrik/controls/text_control.h"

#include "tavrik/common/block_events.h"
#include "tavrik/common/xml.h"
#include "tavrik/controls/control_names.h"
#include "tavrik/controls/fdt_edit.h"
#include "tavrik/controls/field_accessibility.h"
#include "tavrik/controls/label_column.h"
#include "tavrik/model/text_data_set_event.h"
#include "tavrik/model/ui_controller.h"
#include "tavrik/model/validator_factory.h"
#include "tavrik/model/value_conversion.h"

#include <QFontMetrics>
#include <QPalette>

namespace tavrik {

namespace {

// The edit's own margin around the widest characters when it is sized to its limit.
constexpr int kAutoSizeMargin = 6;
// What QLineEdit takes when nothing limits it.
constexpr int kNoEditLimit = 32767;

// A limit of 0 means no limit, but setMaxLength(0) would leave no room for a single character. So
// 0 becomes 32767, while 12 stays 12.
int EditLimit(int limit) {
    return limit == 0 ? kNoEditLimit : limit;
}

}  // namespace

CFdtTextControl::CFdtTextControl(int controlId, IApplicationView* parentView,
                                 IUIController* controller, bool enableIconTooltip)
    : CFdtControlBase(controlId, parentView, controller, enableIconTooltip) {
    UseLabelledInputGeometry();
}

CFdtTextControl::~CFdtTextControl() {
    DestroyWindows();
}

void CFdtTextControl::Create() {
    QWidget* parent = ParentWindow();
    if (!parent || m_edit) return;
    CreateLabelAndIndicator(parent, m_labelWindow, m_indicatorWindow);

    // Done before any geometry is set, because the edit and the unit are both placed by the
    // control width. With a limit of 20 and a W of 11 pixels the wanted width is 20 * 11 + 6 =
    // 226; a control of 160 grows to that, one of 300 stays. The product is taken in 64 bits, so a
    // large limit cannot overflow it.
    if (m_autoSize) {
        const int w = QFontMetrics(DefaultGuiFont()).horizontalAdvance(QLatin1Char('W'));
        const qint64 wanted = qint64(m_limit) * w + kAutoSizeMargin;
        if (wanted > GetControlWidth()) SetControlWidth(ClampExtent(wanted));
    }

    const qint64 editX = InputX();
    m_edit = new CFdtEdit(this, parent);
    UseDefaultGuiFont(m_edit);
    m_edit->setGeometry(ClampCoordinate(editX), 0, ClampExtent(GetControlWidth()),
                        ClampExtent(GetControlHeight()));
    // A negative limit means none was given, and the edit keeps its own maximum.
    if (m_limit >= 0) m_edit->setMaxLength(EditLimit(m_limit));

    m_unitWindow = new QLabel(parent);
    UseDefaultGuiFont(m_unitWindow);
    m_unitWindow->setTextFormat(Qt::PlainText);
    m_unitWindow->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The unit follows the input: an edit at 180, 100 wide, with a gap of 5 puts it at 285. editX
    // is 64 bits wide, so the sum is clamped only once complete.
    m_unitWindow->setGeometry(ClampCoordinate(editX + GetControlWidth() + GetUnitGap()), 0,
                              ClampExtent(GetUnitWidth()), ClampExtent(GetUnitHeight()));

    NameWindows();
    RefreshEnabledState();
    for (QWidget* window : LayoutWindows()) window->show();
    // Called last, so that a derived class finds every window made, named and shown.
    OnCreated();
}

void CFdtTextControl::DestroyWindows() {
    // Detached before any window goes, so that the edit does not call back into a control being
    // torn down.
    if (m_edit) m_edit->DetachOwner();
    // In the order of creation: the parent finds each one at the front of its children when
    // a view goes control by control, so a view of thousands goes in linear time.
    DestroyWindow(m_labelWindow);
    DestroyWindow(m_indicatorWindow);
    DestroyWindow(m_edit);
    DestroyWindow(m_unitWindow);
}

void CFdtTextControl::Destroy() {
    DestroyWindows();
}

void CFdtTextControl::SetLabel(const QString& label) {
    ShowLabel(m_labelWindow, label, m_edit);
    if (m_edit) m_edit->setAccessibleName(label);
}

QString CFdtTextControl::GetTypeName() {
    return control_names::kTextControl;
}

void CFdtTextControl::Update(const XmlNode& data) {
    CBlockEvents block(BlockEventsFlag());
    IUIController* controller = Controller();
    // The validator is replaced on every update, and before the value, so the new text is judged
    // by the rules that came with it.
    SetValidator(CreateValidator(data, TextResource(),
                                 controller ? controller->GetCustomValidatorFactory() : nullptr));
    ReadAvailable(data);
    if (m_edit && data.HasAttribute(control_names::kValue)) {
        m_edit->setText(data.Attribute(control_names::kValue));
        // A value from the data is not the user's edit; without the mark, Commit will not send it
        // back.
        m_edit->setModified(false);
    }
    ReadSemanticError(data);
    ApplyTextAttribute(data, control_names::kUnit, m_unitWindow);
    ApplyLabelAttribute(data);
    ApplyTooltipAttribute(data, m_labelWindow);
    ReadRefreshing(data);
    ReadEnabled(data);
    RefreshEnabledState();
    ReadModified(data);
    if (data.HasAttribute(control_names::kStringLength))
        SetLimitText(ParseInt32(data.Attribute(control_names::kStringLength)));
    Show(ReadVisible(data));
    // Refreshed at the end because it validates the text as it now stands and shows the states
    // read above.
    RefreshIndicator();
}

void CFdtTextControl::SetInputEditable(bool editable) {
    if (!m_edit) return;
    m_edit->setReadOnly(!editable);
    // Qt's styles draw a read-only line edit as an editable one; it shows the window's
    // background instead of the base of an input.
    QPalette palette;
    if (!editable && m_edit->parentWidget())
        palette.setBrush(QPalette::Base, m_edit->parentWidget()->palette().brush(QPalette::Window));
    // For an editable field the palette has nothing set, which removes the brush of an earlier
    // read-only state and lets the edit inherit its colours again.
    m_edit->setPalette(palette);
}

void CFdtTextControl::DescribeInputs() {
    if (!m_edit) return;
    SetAccessibleDescription(m_edit, InputDescription(QString(), UnitText()));
    TellFieldState(m_edit, InputDescription(QString()));
}

QString CFdtTextControl::UnitText() const {
    return m_unitWindow ? m_unitWindow->text() : QString();
}

void CFdtTextControl::OnKeyUp(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    // Taken before Commit, whose event handler may delete this control.
    const CWidgetCallback callback(*this);
    Commit();
    if (callback.ControlAlive()) RefreshIndicator();
}

// If Enter has already sent the text, the modified mark is clear and leaving the field sends
// nothing more.
void CFdtTextControl::OnKillFocus() {
    const CWidgetCallback callback(*this);
    Commit();
    if (callback.ControlAlive()) RefreshIndicator();
}

void CFdtTextControl::OnChange() {
    // Text set by Update changes the edit while events are blocked; Update refreshes the indicator
    // itself once everything is read.
    if (EventsBlocked()) return;
    const CWidgetCallback callback(*this);
    RefreshIndicator();
}

// The base control takes any text; this and AcceptsPaste are the points where a derived control
// narrows the input.
bool CFdtTextControl::AcceptsTypedText(const QString& /*text*/) {
    return true;
}

bool CFdtTextControl::AcceptsPaste(QClipboard::Mode /*mode*/) {
    return true;
}

void CFdtTextControl::SetUnitText(const QString& text) {
    if (m_unitWindow) m_unitWindow->setText(text);
    // The unit is part of the edit's accessible description, so that has to be rebuilt with it.
    DescribeInputs();
}

void CFdtTextControl::SetValidator(std::unique_ptr<IValidator> validator) {
    m_validator = std::move(validator);
}

void CFdtTextControl::SetLimitText(int limit) {
    if (limit < 0) return;
    m_limit = limit;
    if (!m_edit) return;
    // QLineEdit cuts its text to a new maximum and forgets the modified mark on the way; the
    // mark is the user's, so it stays unless the text really was cut.
    const bool modified = m_edit->isModified();
    // Copied before the new maximum is set, since afterwards the edit may hold only the cut text
    // and the comparison below would find nothing to cut. With 8 characters and a limit of 5, the
    // first 5 stay, the caret goes behind them and setText clears the mark; with a limit of 10 or
    // 0 the text stays whole and the mark is put back.
    const QString text = m_edit->text();
    m_edit->setMaxLength(EditLimit(limit));
    if (limit > 0 && text.size() > limit) {
        m_edit->setText(text.left(limit));
        m_edit->setCursorPosition(limit);
    } else {
        m_edit->setModified(modified);
    }
}

void CFdtTextControl::Show(bool visible) {
    for (QWidget* window : LayoutWindows()) window->setVisible(visible);
}

bool CFdtTextControl::IsInputValid() {
    // Without a validator any text is valid. Before the edit exists, the empty string is what gets
    // validated.
    if (!m_validator) return true;
    const QString text = m_edit ? m_edit->text() : QString();
    if (m_validator->Validate(text)) {
        m_validationMessage.clear();
        return true;
    }
    m_validationMessage = m_validator->GetMessage();
    return false;
}

void CFdtTextControl::RefreshIndicator() {
    IndicatorInputs inputs = StateInputs();
    // Has to run before the message is read, because IsInputValid is what sets or clears it.
    inputs.inputInvalid = !IsInputValid();
    inputs.validationMessage = m_validationMessage;
    ShowIndicator(m_indicatorWindow, inputs);
}

void CFdtTextControl::Commit() {
    IUIController* controller = Controller();
    if (!controller || EventsBlocked() || !m_edit || !m_edit->isModified()) return;
    // The mark stays set here, so the change is still pending should the input become editable
    // again.
    if (!IsInputEditable()) return;
    const QString text = m_edit->text();
    // Cleared before the event is fired: if a handler takes the focus away, the nested Commit
    // finds nothing to send.
    m_edit->setModified(false);
    // Invalid text is sent too, with the result alongside, so the receiver decides what to do with
    // it.
    const bool valid = IsInputValid();
    CTextDataSetEventImpl event(GetViewId(), GetControlId(), GetTag(), text, valid);
    const auto alive = Lifetime();
    controller->FireEvent(event);
    // The lifetime is checked first, as the calls below use members; the event itself is local and
    // outlives the control.
    if (alive.expired() || !event.IsFailed()) return;
    TakeEventFailure(event.GetFailureText());
    RefreshIndicator();
}

// Windows not yet made or already gone are skipped, so before Create the list is empty and Show
// does nothing.
std::vector<QWidget*> CFdtTextControl::LayoutWindows() const {
    std::vector<QWidget*> windows;
    for (QWidget* window :
         {static_cast<QWidget*>(m_labelWindow.data()),
          static_cast<QWidget*>(m_indicatorWindow.data()), static_cast<QWidget*>(m_edit.data()),
          static_cast<QWidget*>(m_unitWindow.data())}) {
        if (window) windows.push_back(window);
    }
    return windows;
}

void CFdtTextControl::NameWindows() {
    const QString name = WindowName();
    // The edit carries the bare name and the others a suffix, as in n, n.label and n.unit.
    if (m_edit) m_edit->setObjectName(name);
    if (m_labelWindow) m_labelWindow->setObjectName(name + QStringLiteral(".label"));
    if (m_indicatorWindow) m_indicatorWindow->setObjectName(name + QStringLiteral(".indicator"));
    if (m_unitWindow) m_unitWindow->setObjectName(name + QStringLiteral(".unit"));
}

}  // namespace tavrik
