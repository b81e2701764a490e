/// \file
/// What every control of the factory shares: its ids and tag, the state of the last control
/// data, the geometry of its windows, the state indicator rule and the enabled rule. The
/// windows themselves belong to the types, which name them for the layout through
/// LayoutWindows; the Qt widget tree owns them, the control holds them as QPointer.
#pragma once

#include "tavrik/controls/fdt_control.h"
#include "tavrik/tavrik_ui_export.h"
#include "tavrik/views/layout_item.h"

#include <QFont>
#include <QLatin1String>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;

namespace tavrik {

class IApplicationView;
class IUIController;
class ITextResource;
class XmlNode;

/// Resource ids of the indicator icons, one per IndicatorState.
///@{
inline constexpr unsigned int kIconNormal = 34;
inline constexpr unsigned int kIconModified = 31;
inline constexpr unsigned int kIconRefreshing = 16;
inline constexpr unsigned int kIconNotAvailable = 29;
inline constexpr unsigned int kIconInvalid = 30;
///@}

/// Numbers of the indicator tooltips in the text resource.
///@{
inline constexpr unsigned int kTextNotAvailable = 28;
inline constexpr unsigned int kTextRefreshing = 29;
inline constexpr unsigned int kTextModified = 30;
///@}

/// The dynamic property on an indicator window that names the icon it shows, for dumps.
inline constexpr const char* kIndicatorIconProperty = "tavrikIcon";

/// The base of every control type, the library's and a component's own: ids, tag, the state of
/// the last control data, the geometry and the indicator and enabled rules. A type creates its
/// windows in Create, names them in LayoutWindows and applies its data in Update; the view
/// owns the control. Nothing here may be called once the view has deleted it.
class TAVRIK_UI_EXPORT CFdtControlBase : public IFdtControl, public ILayoutItem {
public:
    /// A control of the view (its windows become children of the view's window), reporting to the
    /// controller; `enableIconTooltip` gives the indicator its state's tooltip.
    CFdtControlBase(int controlId, IApplicationView* parentView, IUIController* controller,
                    bool enableIconTooltip);
    ~CFdtControlBase() override;
    CFdtControlBase(const CFdtControlBase&) = delete;
    CFdtControlBase& operator=(const CFdtControlBase&) = delete;

    /// IFdtControl
    int GetControlId() override;
    QString GetTag() override;
    void SetViewId(int viewId) override;
    /// The base has nothing to apply.
    void Update(const XmlNode& controlData) override;
    int GetIndicatorState() override;
    /// Unless the description disabled the control for good, the input element is made
    /// editable exactly when IsEditable(). The types run it when their windows are created
    /// and on every update; the views on every change of the rights.
    void RefreshEnabledState() override;
    bool IsEditable() override;
    void ShowIndicatorIcon(QWidget* window, const QIcon& icon) override;

    /// ILayoutItem, over the windows the type names.
    QSize GetSize() override;
    QPoint GetPosition() override;
    void SetPosition(int x, int y) override;
    int GetGroupType() override;
    bool GetNewRow() override;
    void SetNewRow(bool newRow) override;
    int GetColumn() override;
    void SetColumn(int column) override;

    /// The union of the existing windows in the parent window's client coordinates.
    QRect GetBoundingRect();

    /// Description steps of the factory.
    /// The windows are named after the tag, so they are renamed with it.
    void SetTag(const QString& tag);
    /// The size of the input element as the description gives it.
    ///@{
    void SetControlWidth(int width);
    void SetControlHeight(int height);
    ///@}
    /// Not part of the layout managers' view of an item: the factory sets the group once.
    void SetGroupType(int groupType);
    /// More than 1 sizes the label for that many lines of the parent window's font.
    void SetLabelLines(unsigned int lines);
    /// Applies the description's enabled flag to the input element: false disables it and
    /// keeps RefreshEnabledState from ever enabling it; true leaves it to the rights
    /// (RefreshEnabledState), so that no control starts editable that the user may not edit.
    virtual void ApplyDescriptionEnabled(bool enabled);
    /// Whether the user may change the value now: the description did not disable the
    /// control and IsEditable(). No control raises a value event otherwise.
    bool IsInputEditable();

    /// The view the control belongs to (IFdtControl::SetViewId).
    int GetViewId() const;
    /// The semantic error of the last control data or of a failed event, and its text.
    ///@{
    bool HasSemanticError() const;
    QString GetSemanticErrorText() const;
    ///@}
    /// The available and refreshing flags of the last control data.
    ///@{
    bool IsAvailable() const;
    bool IsRefreshing() const;
    ///@}
    /// The modified flag of the last control data.
    bool IsModified() const;
    /// The enabled flag of the last control data; whether the description disabled the control
    /// for good; whether the indicator shows its state's tooltip.
    ///@{
    bool IsEnabled() const;
    bool IsDisabledByDescription() const;
    bool IsIconTooltipEnabled() const;
    ///@}
    /// The label's lines and size and the input element's size, as the description gave them.
    ///@{
    unsigned int GetLabelLines() const;
    int GetLabelWidth() const;
    int GetLabelHeight() const;
    int GetControlWidth() const;
    int GetControlHeight() const;
    ///@}

    /// The state of the indicator for the given inputs, by the first rule that matches.
    /// What the indicator rule reads: the control data's flags and the validator's verdict.
    struct IndicatorInputs {
        /// The flags of the control data and the input's validity, with the messages that go
        /// with them.
        ///@{
        bool available = true;
        bool refreshing = false;
        bool inputInvalid = false;
        QString validationMessage;
        bool hasSemanticError = false;
        QString semanticErrorText;
        bool modified = false;
        ///@}
    };
    /// What the rule decides: the IndicatorState, its icon's resource id and the tooltip.
    struct IndicatorOutcome {
        /// The IndicatorState, the resource id of its icon and the tooltip to show.
        ///@{
        int state = 0;
        unsigned int icon = kIconNormal;
        QString tooltip;
        ///@}
    };
    /// The indicator rule alone, for the types and for tests; the tooltip's words come from the
    /// text resource (may be null).
    static IndicatorOutcome EvaluateIndicator(const IndicatorInputs& inputs, bool enableIconTooltip,
                                              ITextResource* textResource);

protected:
    /// Every existing window of the control, for the layout; null entries are skipped.
    virtual std::vector<QWidget*> LayoutWindows() const = 0;
    /// Makes the input element editable or not (read-only for the text types, disabled for
    /// the others); the types that take no input have nothing to do.
    virtual void SetInputEditable(bool /*editable*/) {}

    /// The parent view's window; null when there is no view or it has no window.
    QWidget* ParentWindow() const;
    /// The view, the controller and the controller's text resource the control was made with; any
    /// may be null.
    ///@{
    IApplicationView* ParentView() const;
    IUIController* Controller() const;
    ITextResource* TextResource() const;
    ///@}
    /// The object name of the input element: the tag, else "control" + the id.
    QString WindowName() const;
    /// Gives the existing windows their names from WindowName.
    virtual void NameWindows() {}
    /// The platform's default GUI font, in which the controls' windows show their text.
    static QFont DefaultGuiFont();
    /// The default GUI font on a window, unless it already inherits it from its parent.
    static void UseDefaultGuiFont(QWidget* window);
    /// The label (at the left, word-wrapped plain text) and the 16 by 16 indicator, as
    /// children of the parent in the default GUI font, at the top edge.
    ///@{
    static QLabel* CreateLabelWindow(QWidget* parent, int width, int height);
    static QLabel* CreateIndicatorWindow(QWidget* parent, int x);
    ///@}
    /// The label and the indicator beside it (showing the normal icon), as every labelled
    /// type has them, at the top edge of the parent.
    void CreateLabelAndIndicator(QWidget* parent, QPointer<QLabel>& label,
                                 QPointer<QLabel>& indicator);
    /// The label side of every labelled type: label column, label 32 high, icon gap 10.
    void UseLabelGeometry();
    /// The labelled input types (text, packed ASCII, combo box, IP address) add an input of
    /// 150 x 24, unit gap 10 and a unit of 50 x 24.
    void UseLabelledInputGeometry();
    /// Where the input element starts: after the label, its gap, the indicator and its gap.
    qint64 InputX() const;
    /// The indicator's width and height.
    static constexpr int kIndicatorSize = 16;
    /// The unit window beside the input of the labelled input types.
    ///@{
    int GetUnitGap() const;
    int GetUnitWidth() const;
    int GetUnitHeight() const;
    ///@}

    /// State attribute readers of control data.
    /// Each reads its attribute of the ControlData element, absent as the neutral value.
    ///@{
    void ReadModified(const XmlNode& data);
    void ReadAvailable(const XmlNode& data);
    void ReadRefreshing(const XmlNode& data);
    void ReadSemanticError(const XmlNode& data);
    ///@}
    /// "./@enabled" by ParseBool, absent = true; a text that is not a boolean raises.
    void ReadEnabled(const XmlNode& data);
    /// Window text or tooltip, only when the attribute is present and the window exists.
    void ApplyTextAttribute(const XmlNode& data, QLatin1String name, QWidget* window);
    /// SetLabel with the label attribute, when it is present.
    void ApplyLabelAttribute(const XmlNode& data);
    /// Shows the DTM's label, which is plain text, and names the label after it. With an input
    /// the label becomes its buddy, and so the input is labelled by it for a screen reader; a
    /// buddy's '&' marks a mnemonic, so each '&' is doubled, which the label shows as the one
    /// '&' the DTM wrote.
    static void ShowLabel(QLabel* label, const QString& text, QWidget* input = nullptr);
    /// The label's text as the DTM gave it.
    static QString LabelText(const QLabel* label);
    /// The window's tooltip from the tooltip attribute, when it is present and the window exists.
    void ApplyTooltipAttribute(const XmlNode& data, QWidget* window);
    /// "./@visible" by ParseBool, absent = true.
    static bool ReadVisible(const XmlNode& data);

    /// Shows the outcome in the indicator window, gives it its tooltip and tells the view
    /// when the state changed.
    void ShowIndicator(QWidget* indicatorWindow, const IndicatorInputs& inputs);
    /// The inputs of the indicator rule as the last control data left them.
    IndicatorInputs StateInputs() const;
    /// Puts the icon with that resource id into the window and names it for dumps.
    void ShowIndicatorIconId(QWidget* window, unsigned int icon);
    /// Gives the input windows their accessible descriptions (InputDescription); the types
    /// with an indicator run it whenever what they describe changes.
    virtual void DescribeInputs() {}
    /// What a screen reader hears of an input window besides its name: its own words (a check
    /// box's tooltip), the unit and the state the indicator shows, joined by "; ".
    QString InputDescription(const QString& own, const QString& unit = QString()) const;
    /// Sets the description only when it changes, which a screen reader is told of.
    static void SetAccessibleDescription(QWidget* window, const QString& description);
    /// An event came back failed: its text becomes the semantic error.
    void TakeEventFailure(const QString& failureText);
    /// A type that reads its semantic error from an attribute of its own.
    void SetSemanticError(bool hasError, const QString& text);
    /// A type that reads its refreshing state itself.
    void SetRefreshing(bool refreshing);
    /// Set while Update runs (CBlockEvents), so that what the update does to the windows
    /// raises no events.
    ///@{
    bool& BlockEventsFlag();
    bool EventsBlocked() const;
    ///@}

    /// Widgets are deleted at once, unless a callback from one of them is running: then it is
    /// hidden and goes when control returns to the event loop.
    /// The pointer is cleared either way: a window on its way out no longer exists.
    ///@{
    template <class TWindow>
    void DestroyWindow(QPointer<TWindow>& window) {
        QWidget* doomed = window.data();
        window.clear();
        DestroyWidget(doomed);
    }
    void DestroyWidget(QWidget* window);
    ///@}
    /// Counts the callbacks from our widgets that are running; safe when the control is
    /// deleted inside the callback.
    /// Made on the stack at the start of each widget callback of a type.
    class CWidgetCallback {
    public:
        /// Counts the callback in, and out again on destruction unless the control is gone.
        explicit CWidgetCallback(CFdtControlBase& control)
            : m_control(control), m_alive(control.Lifetime()) {
            m_control.EnterCallback();
        }
        ~CWidgetCallback() {
            if (!m_alive.expired()) m_control.LeaveCallback();
        }
        CWidgetCallback(const CWidgetCallback&) = delete;
        CWidgetCallback& operator=(const CWidgetCallback&) = delete;
        /// False once the control was deleted during the callback: touch nothing of it then.
        bool ControlAlive() const { return !m_alive.expired(); }

    private:
        CFdtControlBase& m_control;
        std::weak_ptr<void> m_alive;
    };
    /// Expires when the control is deleted, for code that runs on after handing control to
    /// the edit model (which may delete the view and its controls).
    std::weak_ptr<void> Lifetime() const;

private:
    void EnterCallback();
    void LeaveCallback();

    // A component's own control types derive from this class: its state lives behind this
    // pointer, so that their objects keep their size and layout whatever the library adds,
    // and new virtual functions only ever go after the last one.
    class Private;
    std::unique_ptr<Private> d;
};

/// Sums of geometry values from outside stay within what a widget takes.
///@{
TAVRIK_UI_EXPORT int ClampExtent(qint64 value);
TAVRIK_UI_EXPORT int ClampCoordinate(qint64 value);
///@}

}  // namespace tavrik
