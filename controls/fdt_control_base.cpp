/*
 * Keeps the state that controls of a view have in common and turns it into geometry, an indicator
 * and texts for screen readers. The Read methods take flags from a ControlData element,
 * StateInputs copies them out, and ShowIndicator lets EvaluateIndicator pick one state, shows it,
 * reports a change to the view and has the inputs described again. Geometry presets and label
 * lines must be set before the windows are made from them, while positioning moves existing
 * windows. The view and the controller may be null, and windows dropped during a callback are
 * deleted later.
 */
#include "tavrik/controls/fdt_control_base.h"

#include "tavrik/controls/label_column.h"

#include "tavrik/common/xml.h"
#include "tavrik/controller/accessible_roles.h"
#include "tavrik/controller/resource_library.h"
#include "tavrik/controller/text_resource.h"
#include "tavrik/controls/caption_label.h"
#include "tavrik/controls/control_names.h"
#include "tavrik/controller/dynamic_property.h"
#include "tavrik/controls/field_accessibility.h"
#include "tavrik/model/indicator_state.h"
#include "tavrik/model/ui_controller.h"
#include "tavrik/model/value_conversion.h"
#include "tavrik/views/application_view.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace tavrik {

namespace {

constexpr int kIconSize = 16;
// "Unknown validation error", for an invalid value that came without a message.
constexpr unsigned int kTextUnknownValidationError = 19;

// Window rectangles as left, top, right (exclusive), bottom (exclusive), so that the union
// keeps the rule of an accumulator that starts at all zeros.
struct Edges {
    qint64 left = 0;
    qint64 top = 0;
    qint64 right = 0;
    qint64 bottom = 0;
    // Doubles as the test for an accumulator that has taken no window yet.
    bool IsZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
};

// The rectangle of a window in the coordinates of the view's window. A direct child has them in
// pos() already; a deeper one is mapped through the screen. Right and bottom are exclusive, so x
// 10 with width 24 gives a right edge of 34, added in 64 bits so that it cannot overflow.
Edges WindowEdges(QWidget* window, QWidget* parentWindow) {
    QPoint topLeft = window->pos();
    if (parentWindow && window->parentWidget() != parentWindow)
        topLeft = parentWindow->mapFromGlobal(window->mapToGlobal(QPoint(0, 0)));
    return {topLeft.x(), topLeft.y(), qint64(topLeft.x()) + window->width(),
            qint64(topLeft.y()) + window->height()};
}

// What an indicator tells a screen reader: the words of its tooltip, whether or not the
// view shows tooltips on indicators. The normal state has nothing to tell.
QString IndicatorStateText(const CFdtControlBase::IndicatorOutcome& outcome,
                           ITextResource* textResource) {
    // The message of an invalid value needs no text resource, so it is returned before the
    // resource is tested.
    if (outcome.state == Invalid && !outcome.tooltip.isEmpty()) return outcome.tooltip;
    if (!textResource) return QString();
    switch (outcome.state) {
        case Modified:
            return textResource->GetUiText(kTextModified);
        case Refreshing:
            return textResource->GetUiText(kTextRefreshing);
        case NotAvailable:
            return textResource->GetUiText(kTextNotAvailable);
        case Invalid:
            return textResource->GetUiText(kTextUnknownValidationError);
        default:
            return QString();
    }
}

}  // namespace

int ClampExtent(qint64 value) {
    // Negative sizes become 0 and sizes above Qt's limit for widgets are cut to it: -5 gives 0,
    // 150 stays 150.
    return static_cast<int>(std::clamp<qint64>(value, 0, QWIDGETSIZE_MAX));
}

// Unlike an extent, a coordinate may be negative, since a window can lie left of or above its
// parent's corner.
int ClampCoordinate(qint64 value) {
    return static_cast<int>(std::clamp<qint64>(value, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

// The private data is the library's own: none of it is exported, whatever the class is.
class TAVRIK_UI_NO_EXPORT CFdtControlBase::Private {
public:
    Private(int controlId, IApplicationView* parentView, IUIController* controller,
            bool enableIconTooltip)
        : parentView(parentView),
          controller(controller),
          controlId(controlId),
          enableIconTooltip(enableIconTooltip),
          lifetime(std::make_shared<char>()) {}

    // View and controller are plain pointers that the control does not own. Either may be null, so
    // test them before use, as the methods below do.
    IApplicationView* parentView;
    IUIController* controller;
    int controlId;
    int viewId = 0;
    QString tag;
    // The flags from here to enabled hold what the last update said; available and enabled start
    // as true, so a control with no data yet counts as usable.
    bool hasSemanticError = false;
    QString semanticErrorText;
    bool modified = false;
    bool available = true;
    bool refreshing = false;
    bool enabled = true;
    // Kept apart from enabled, which updates overwrite. A control locked by its description thus
    // stays locked when a later ControlData element says it is enabled.
    bool disabledByDescription = false;
    int labelWidth = 0;
    int labelHeight = 0;
    int labelGap = 0;
    int iconGap = 0;
    int controlWidth = 0;
    int controlHeight = 0;
    int unitGap = 0;
    int unitWidth = 0;
    int unitHeight = 0;
    unsigned int labelLines = 1;
    int groupType = 0;
    bool newRow = true;
    int column = 0;
    // The state shown last. ShowIndicator compares with it and tells the view only about a change.
    int indicatorState = 0;
    // The indicator window whose picture was set last, and that picture's id: an update that
    // leaves it as it was costs no look-up of the window's property.
    QPointer<QWidget> iconWindow;
    unsigned int iconShown = 0;
    bool enableIconTooltip;
    bool blockEvents = false;
    // What the indicator tells a screen reader now; empty in the normal state.
    QString stateText;
    // How many callbacks are running now. Above zero, DestroyWidget puts off the deletion of
    // windows.
    int callbackDepth = 0;
    // Holds nothing of use in itself. It dies with the private data, which makes the weak pointers
    // from Lifetime() expire.
    std::shared_ptr<void> lifetime;
};

CFdtControlBase::CFdtControlBase(int controlId, IApplicationView* parentView,
                                 IUIController* controller, bool enableIconTooltip)
    : d(std::make_unique<Private>(controlId, parentView, controller, enableIconTooltip)) {
    // Before the control makes its windows, which keep the interface they get first.
    InstallFieldAccessibility();
}

// Defined here because the unique_ptr needs the complete Private class to delete it.
CFdtControlBase::~CFdtControlBase() = default;

int CFdtControlBase::GetControlId() {
    return d->controlId;
}

QString CFdtControlBase::GetTag() {
    return d->tag;
}

void CFdtControlBase::SetViewId(int viewId) {
    d->viewId = viewId;
}

int CFdtControlBase::GetIndicatorState() {
    return d->indicatorState;
}

void CFdtControlBase::SetControlWidth(int width) {
    d->controlWidth = width;
}

void CFdtControlBase::SetControlHeight(int height) {
    d->controlHeight = height;
}

void CFdtControlBase::SetGroupType(int groupType) {
    d->groupType = groupType;
}

int CFdtControlBase::GetGroupType() {
    return d->groupType;
}

bool CFdtControlBase::GetNewRow() {
    return d->newRow;
}

void CFdtControlBase::SetNewRow(bool newRow) {
    d->newRow = newRow;
}

int CFdtControlBase::GetColumn() {
    return d->column;
}

void CFdtControlBase::SetColumn(int column) {
    d->column = column;
}

int CFdtControlBase::GetViewId() const {
    return d->viewId;
}

bool CFdtControlBase::HasSemanticError() const {
    return d->hasSemanticError;
}

QString CFdtControlBase::GetSemanticErrorText() const {
    return d->semanticErrorText;
}

bool CFdtControlBase::IsAvailable() const {
    return d->available;
}

bool CFdtControlBase::IsRefreshing() const {
    return d->refreshing;
}

bool CFdtControlBase::IsModified() const {
    return d->modified;
}

bool CFdtControlBase::IsEnabled() const {
    return d->enabled;
}

bool CFdtControlBase::IsDisabledByDescription() const {
    return d->disabledByDescription;
}

bool CFdtControlBase::IsIconTooltipEnabled() const {
    return d->enableIconTooltip;
}

unsigned int CFdtControlBase::GetLabelLines() const {
    return d->labelLines;
}

int CFdtControlBase::GetLabelWidth() const {
    return d->labelWidth;
}

int CFdtControlBase::GetLabelHeight() const {
    return d->labelHeight;
}

int CFdtControlBase::GetControlWidth() const {
    return d->controlWidth;
}

int CFdtControlBase::GetControlHeight() const {
    return d->controlHeight;
}

IApplicationView* CFdtControlBase::ParentView() const {
    return d->parentView;
}

IUIController* CFdtControlBase::Controller() const {
    return d->controller;
}

int CFdtControlBase::GetUnitGap() const {
    return d->unitGap;
}

int CFdtControlBase::GetUnitWidth() const {
    return d->unitWidth;
}

int CFdtControlBase::GetUnitHeight() const {
    return d->unitHeight;
}

void CFdtControlBase::SetSemanticError(bool hasError, const QString& text) {
    d->hasSemanticError = hasError;
    // The text is dropped when there is no error, so a stale message cannot outlive its flag.
    d->semanticErrorText = hasError ? text : QString();
}

void CFdtControlBase::SetRefreshing(bool refreshing) {
    d->refreshing = refreshing;
}

bool& CFdtControlBase::BlockEventsFlag() {
    // Returned by reference, so that a caller can both read the flag and change it in place.
    return d->blockEvents;
}

bool CFdtControlBase::EventsBlocked() const {
    return d->blockEvents;
}

// A caller can hold this across code that may delete the control, and test whether it has expired
// before touching the control again.
std::weak_ptr<void> CFdtControlBase::Lifetime() const {
    return d->lifetime;
}

// Each call needs its LeaveCallback. The calls may nest: after two entries and one leave the depth
// is 1, and windows are still deleted later instead of at once.
void CFdtControlBase::EnterCallback() {
    ++d->callbackDepth;
}

void CFdtControlBase::LeaveCallback() {
    --d->callbackDepth;
}

void CFdtControlBase::Update(const XmlNode& /*controlData*/) {}

void CFdtControlBase::RefreshEnabledState() {
    // The input was already made read-only when the description disabled it, and neither an update
    // nor the controller may open it again.
    if (d->disabledByDescription) return;
    SetInputEditable(IsEditable());
}

bool CFdtControlBase::IsInputEditable() {
    // IsEditable leaves the description's lock out, so this is the complete answer to whether the
    // input accepts changes.
    return !d->disabledByDescription && IsEditable();
}

bool CFdtControlBase::IsEditable() {
    // Without a controller nobody forbids editing, so the control's own flag decides alone.
    const bool allowed = d->controller ? d->controller->IsEditingAllowed() : true;
    return d->enabled && allowed;
}

void CFdtControlBase::ShowIndicatorIcon(QWidget* window, const QIcon& icon) {
    // The cast also yields null for a null window, so one test covers a missing window and one
    // that is not a label.
    auto* label = qobject_cast<QLabel*>(window);
    if (!label) return;
    label->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(kIconSize, kIconSize));
}

// The union of the windows that LayoutWindows names, skipping null entries. Windows from x 10 to
// 110 and from 120 to 144 give left 10 and width 134. With no window at all the result is an empty
// rectangle at 0, 0.
QRect CFdtControlBase::GetBoundingRect() {
    QWidget* parentWindow = ParentWindow();
    Edges all;
    for (QWidget* window : LayoutWindows()) {
        if (!window) continue;
        const Edges edges = WindowEdges(window, parentWindow);
        // The first window replaces the zeros instead of being joined with them; otherwise the
        // point 0, 0 would belong to every rectangle and a control at x 40 would report 0.
        if (all.IsZero()) {
            all = edges;
            continue;
        }
        all.left = std::min(all.left, edges.left);
        all.top = std::min(all.top, edges.top);
        all.right = std::max(all.right, edges.right);
        all.bottom = std::max(all.bottom, edges.bottom);
    }
    return QRect(QPoint(ClampCoordinate(all.left), ClampCoordinate(all.top)),
                 QSize(ClampExtent(all.right - all.left), ClampExtent(all.bottom - all.top)));
}

QSize CFdtControlBase::GetSize() {
    return GetBoundingRect().size();
}

QPoint CFdtControlBase::GetPosition() {
    return GetBoundingRect().topLeft();
}

void CFdtControlBase::SetPosition(int x, int y) {
    // Taken once, before anything moves, as moving the first window would change the rectangle and
    // with it the offset for the others. All windows shift by the same amount: with the corner at
    // x 10 and a target of 40, a window at 120 goes to 150 and the gaps stay.
    const QPoint corner = GetBoundingRect().topLeft();
    const qint64 dx = qint64(x) - corner.x();
    const qint64 dy = qint64(y) - corner.y();
    for (QWidget* window : LayoutWindows()) {
        if (!window) continue;
        window->move(ClampCoordinate(window->x() + dx), ClampCoordinate(window->y() + dy));
    }
}

void CFdtControlBase::SetLabelLines(unsigned int lines) {
    // A single line keeps the height of the geometry preset.
    if (lines <= 1) return;
    d->labelLines = lines;
    QWidget* window = ParentWindow();
    // Measured in the font of the view's window, or the application's when there is none yet.
    // Three lines of 16 pixels give a height of 48. The height is only stored here and reaches the
    // label when CreateLabelAndIndicator makes it.
    const QFontMetrics metrics(window ? window->font() : QApplication::font());
    const int lineHeight = metrics.size(Qt::TextSingleLine, QStringLiteral("(")).height();
    d->labelHeight = ClampExtent(qint64(lines) * lineHeight);
}

void CFdtControlBase::ApplyDescriptionEnabled(bool enabled) {
    // Set before the refresh, which returns at once while the flag still says disabled; in the
    // other order, a control could not be enabled again.
    d->disabledByDescription = !enabled;
    if (enabled)
        RefreshEnabledState();
    else
        SetInputEditable(false);
}

QWidget* CFdtControlBase::ParentWindow() const {
    return d->parentView ? d->parentView->GetWindow() : nullptr;
}

ITextResource* CFdtControlBase::TextResource() const {
    return d->controller ? d->controller->GetTextResource() : nullptr;
}

void CFdtControlBase::SetTag(const QString& tag) {
    // Stored first, because WindowName takes the name from the tag.
    d->tag = tag;
    NameWindows();
}

QFont CFdtControlBase::DefaultGuiFont() {
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

void CFdtControlBase::UseDefaultGuiFont(QWidget* window) {
    // Windows inherit their parent's font; setting it on each of thousands of windows is a
    // good part of building a large view, so only a view in another font gets it.
    const QFont font = DefaultGuiFont();
    const QWidget* parent = window->parentWidget();
    // A window without a parent inherits nothing from one, so it gets the font in any case.
    if (!parent || parent->font() != font) window->setFont(font);
}

QLabel* CFdtControlBase::CreateLabelWindow(QWidget* parent, int width, int height) {
    auto* label = new CCaptionLabel(parent);
    UseDefaultGuiFont(label);
    // Markup in a label text is shown as written instead of being interpreted, as Qt would
    // otherwise guess the format.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setGeometry(0, 0, ClampExtent(width), ClampExtent(height));
    return label;
}

QLabel* CFdtControlBase::CreateIndicatorWindow(QWidget* parent, int x) {
    // A picture read by the state it shows; in the normal state it shows nothing to read.
    auto* indicator = new CReadOutLabel(parent, QAccessible::Graphic);
    // Of fixed size, a new picture asks nobody to lay out again: without it, every picture
    // posts a layout request that Qt compares with every request already queued.
    indicator->setFixedSize(kIndicatorSize, kIndicatorSize);
    indicator->move(x, 0);
    return indicator;
}

// Places both windows at the top left corner of the parent, the indicator to the right of the
// label by its width and gap. SetPosition later moves them together with the control's other
// windows.
void CFdtControlBase::CreateLabelAndIndicator(QWidget* parent, QPointer<QLabel>& label,
                                              QPointer<QLabel>& indicator) {
    label = CreateLabelWindow(parent, d->labelWidth, d->labelHeight);
    indicator = CreateIndicatorWindow(parent, ClampCoordinate(qint64(d->labelWidth) + d->labelGap));
    // Gives the indicator its normal picture before any data has arrived.
    ShowIndicatorIconId(indicator, kIconNormal);
}

// The geometry preset of the label and the indicator. It overwrites the label height, so it has to
// run before SetLabelLines, whose computed height would otherwise fall back to 32.
void CFdtControlBase::UseLabelGeometry() {
    d->labelWidth = GetLabelColumnWidth();
    d->labelHeight = 32;
    d->labelGap = 0;
    d->iconGap = 10;
}

void CFdtControlBase::UseLabelledInputGeometry() {
    // The label part comes from the shared preset; the input and the unit text are added to it. A
    // width or height override from the description has to be set after this call to last.
    UseLabelGeometry();
    d->controlWidth = 150;
    d->controlHeight = 24;
    d->unitGap = 10;
    d->unitWidth = 50;
    d->unitHeight = 24;
}

// Left edge of the input relative to the control. A label of 200 with gaps of 0 and 10 puts it at
// 210 plus the indicator's size. The sum is made in 64 bits and left for the caller to clamp.
qint64 CFdtControlBase::InputX() const {
    return qint64(d->labelWidth) + d->labelGap + kIndicatorSize + d->iconGap;
}

QString CFdtControlBase::WindowName() const {
    // A control with id 20000 and no tag is named "control20000", so that its windows still have a
    // name.
    return d->tag.isEmpty() ? QStringLiteral("control%1").arg(d->controlId) : d->tag;
}

namespace {

// Whether the attribute is there and reads exactly `text`.
bool AttributeIs(const XmlNode& data, QLatin1String name, QLatin1String text) {
    return data.HasAttribute(name) && data.Attribute(name) == text;
}

// ParseBool of the attribute; true when it is absent.
bool BoolAttribute(const XmlNode& data, QLatin1String name) {
    return data.HasAttribute(name) ? ParseBool(data.Attribute(name)) : true;
}

}  // namespace

void CFdtControlBase::ReadModified(const XmlNode& data) {
    // Each update sets the flag anew, so an element without the attribute clears an earlier mark.
    d->modified = AttributeIs(data, control_names::kModified, QLatin1String("1"));
}

void CFdtControlBase::ReadAvailable(const XmlNode& data) {
    // Only an exact "0" makes the control unavailable; an absent attribute or any other text
    // leaves it available.
    d->available = !AttributeIs(data, control_names::kAvailable, QLatin1String("0"));
}

void CFdtControlBase::ReadRefreshing(const XmlNode& data) {
    d->refreshing = AttributeIs(data, control_names::kRefreshing, QLatin1String("1"));
}

void CFdtControlBase::ReadSemanticError(const XmlNode& data) {
    // The presence of the attribute is the error, even when its text is empty. An element without
    // it clears an earlier error, including one stored by TakeEventFailure.
    d->hasSemanticError = data.HasAttribute(control_names::kSemanticError);
    d->semanticErrorText =
        d->hasSemanticError ? data.Attribute(control_names::kSemanticError) : QString();
}

void CFdtControlBase::ReadEnabled(const XmlNode& data) {
    d->enabled = BoolAttribute(data, control_names::kEnabled);
}

void CFdtControlBase::ApplyTextAttribute(const XmlNode& data, QLatin1String name, QWidget* window) {
    // An absent attribute leaves the shown text alone, whereas an empty one clears it.
    if (!window || !data.HasAttribute(name)) return;
    if (auto* label = qobject_cast<QLabel*>(window)) label->setText(data.Attribute(name));
}

void CFdtControlBase::ApplyLabelAttribute(const XmlNode& data) {
    // Goes through the virtual SetLabel, so a type decides itself which window shows the text.
    if (data.HasAttribute(control_names::kLabel)) SetLabel(data.Attribute(control_names::kLabel));
}

namespace {

// The dynamic property on a label window of a component's own that keeps the DTM's text of a
// buddy label; the library's captions keep it themselves.
constexpr const char* kLabelTextProperty = "tavrikLabel";

}  // namespace

void CFdtControlBase::ShowLabel(QLabel* label, const QString& text, QWidget* input) {
    if (!label) return;
    QString shown = text;
    // A label with a buddy treats '&' as a mnemonic mark, so "P&ID" is passed on as "P&&ID" to be
    // drawn with its '&'. Without an input the text needs no change.
    if (input) shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (auto* caption = dynamic_cast<CCaptionLabel*>(label)) {
        caption->SetCaption(text, shown);
    } else {
        AlignFirstLine(label, text);
        label->setText(shown);
        // An invalid QVariant removes the property. Without a buddy the label's own text is the
        // original, and LabelText falls back to it.
        label->setProperty(kLabelTextProperty, input ? QVariant(text) : QVariant());
    }
    label->setBuddy(input);
    // Qt would read the label with every '&' taken for a mnemonic mark.
    label->setAccessibleName(text);
}

// The counterpart of ShowLabel: returns the text as it was given, without the doubled '&' that the
// label may hold.
QString CFdtControlBase::LabelText(const QLabel* label) {
    if (!label) return QString();
    if (const auto* caption = dynamic_cast<const CCaptionLabel*>(label)) return caption->Caption();
    const QVariant text = label->property(kLabelTextProperty);
    return text.isValid() ? text.toString() : label->text();
}

// Joins the parts that have text, in the order own, unit, state. For "Flow", no unit and the state
// "Changed" the result is "Flow; Changed", with no stray separator for the empty unit.
QString CFdtControlBase::InputDescription(const QString& own, const QString& unit) const {
    QStringList parts;
    for (const QString& part : {own, unit, d->stateText})
        if (!part.isEmpty()) parts.append(part);
    return parts.join(QStringLiteral("; "));
}

void CFdtControlBase::SetAccessibleDescription(QWidget* window, const QString& description) {
    // Skips a text that is already set, since ShowIndicator comes through here even when the state
    // has not changed.
    if (window && window->accessibleDescription() != description)
        window->setAccessibleDescription(description);
}

void CFdtControlBase::ApplyTooltipAttribute(const XmlNode& data, QWidget* window) {
    // An absent attribute keeps the earlier tooltip, while an empty one removes it along with the
    // accessible description.
    if (!window || !d->parentView || !data.HasAttribute(control_names::kTooltip)) return;
    const QString text = data.Attribute(control_names::kTooltip);
    if (text.isEmpty())
        d->parentView->RemoveToolTip(window);
    else
        d->parentView->SetToolTip(window, text);
    // The tooltip itself is markup; a screen reader gets the DTM's words.
    window->setAccessibleDescription(text);
}

bool CFdtControlBase::ReadVisible(const XmlNode& data) {
    // Visible unless the attribute says otherwise, as an absent attribute reads as true.
    return BoolAttribute(data, control_names::kVisible);
}

// Works only from its arguments, so a type can evaluate inputs without touching the control. The
// order of the tests is the priority: a modified value that is being refreshed shows as
// refreshing, and an unavailable one hides every other state.
CFdtControlBase::IndicatorOutcome CFdtControlBase::EvaluateIndicator(const IndicatorInputs& inputs,
                                                                     bool enableIconTooltip,
                                                                     ITextResource* textResource) {
    IndicatorOutcome outcome;
    if (!inputs.available) {
        outcome = {NotAvailable, kIconNotAvailable, {}};
    } else if (inputs.refreshing) {
        outcome = {Refreshing, kIconRefreshing, {}};
    } else if (inputs.inputInvalid) {
        // Input that fails validation comes before an error reported in the data, so its message
        // is the one shown when both are present.
        outcome = {Invalid, kIconInvalid, inputs.validationMessage};
    } else if (inputs.hasSemanticError) {
        outcome = {Invalid, kIconInvalid, inputs.semanticErrorText};
    } else if (inputs.modified) {
        outcome = {Modified, kIconModified, {}};
    }
    if (enableIconTooltip && textResource) {
        switch (outcome.state) {
            case Modified:
                outcome.tooltip = textResource->GetUiText(kTextModified);
                break;
            case Refreshing:
                outcome.tooltip = textResource->GetUiText(kTextRefreshing);
                break;
            case NotAvailable:
                outcome.tooltip = textResource->GetUiText(kTextNotAvailable);
                break;
            // An invalid state keeps the message put in above, with or without the tooltip flag,
            // and the normal state keeps its empty tooltip.
            default:
                break;
        }
    }
    return outcome;
}

// Copies the stored flags only. The result of validating the input is not part of them, so a type
// with a validator has to add it before calling ShowIndicator.
CFdtControlBase::IndicatorInputs CFdtControlBase::StateInputs() const {
    IndicatorInputs inputs;
    inputs.available = d->available;
    inputs.refreshing = d->refreshing;
    inputs.hasSemanticError = d->hasSemanticError;
    inputs.semanticErrorText = d->semanticErrorText;
    inputs.modified = d->modified;
    return inputs;
}

void CFdtControlBase::ShowIndicator(QWidget* indicatorWindow, const IndicatorInputs& inputs) {
    // With icon tooltips off no text resource is asked for, as EvaluateIndicator would not use it.
    const IndicatorOutcome outcome = EvaluateIndicator(
        inputs, d->enableIconTooltip, d->enableIconTooltip ? TextResource() : nullptr);
    if (d->parentView && indicatorWindow) {
        if (outcome.tooltip.isEmpty())
            d->parentView->RemoveToolTip(indicatorWindow);
        else
            d->parentView->SetToolTip(indicatorWindow, outcome.tooltip);
    }
    if (outcome.state != d->indicatorState) {
        // Stored before the view is told, so that a view asking GetIndicatorState during the call
        // gets the new state.
        d->indicatorState = outcome.state;
        if (d->parentView) d->parentView->UpdateIndicatorState();
    }
    ShowIndicatorIconId(indicatorWindow, outcome.icon);
    // Set before DescribeInputs, because InputDescription appends this text. It takes the text
    // resource whatever the tooltip flag says, so a screen reader gets the state even where no
    // tooltip is shown.
    d->stateText = IndicatorStateText(outcome, TextResource());
    SetAccessibleDescription(indicatorWindow, d->stateText);
    // Named by the state it shows, so that a reader meets no picture without a name there.
    SetReadOutName(indicatorWindow, d->stateText);
    DescribeInputs();
}

void CFdtControlBase::ShowIndicatorIconId(QWidget* window, unsigned int icon) {
    if (!window) return;
    // An update that leaves the picture as it was changes nothing.
    if (window == d->iconWindow && icon == d->iconShown) return;
    static const QByteArray kIconName(kIndicatorIconProperty);
    // Reached when the window or the picture differs from the last one set. The id kept on the
    // window itself then tells whether that window shows the picture already.
    const QVariant shown = DynamicProperty(window, kIconName);
    // Remembered before the next test, so that the following update with the same picture returns
    // early without reading the property.
    d->iconWindow = window;
    d->iconShown = icon;
    if (shown.isValid() && shown.toInt() == static_cast<int>(icon)) return;
    window->setProperty(kIndicatorIconProperty, static_cast<int>(icon));
    ShowIndicatorIcon(window, GetIcon(icon));
}

void CFdtControlBase::TakeEventFailure(const QString& failureText) {
    // Kept in the same fields as an error from the data, so StateInputs passes it on. Nothing is
    // redrawn here; the failure shows at the next ShowIndicator.
    d->hasSemanticError = true;
    d->semanticErrorText = failureText;
}

void CFdtControlBase::DestroyWidget(QWidget* window) {
    if (!window) return;
    // Inside a callback the window may be the one whose event is being handled, and Qt would
    // return into a deleted object. It is hidden at once, because deleteLater acts only when the
    // event loop runs again.
    if (d->callbackDepth > 0) {
        window->hide();
        window->deleteLater();
    } else {
        delete window;
    }
}

}  // namespace tavrik
