// What every control of the factory shares: its ids and tag, the state of the last control
// data, the geometry of its windows, the state indicator rule and the enabled rule. The
// windows themselves belong to the types, which name them for the layout through
// LayoutWindows; the Qt widget tree owns them, the control holds them as QPointer.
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

// Resource ids of the indicator icons, one per IndicatorState.
inline constexpr unsigned int kIconNormal = 34;
inline constexpr unsigned int kIconModified = 31;
inline constexpr unsigned int kIconRefreshing = 16;
inline constexpr unsigned int kIconNotAvailable = 29;
inline constexpr unsigned int kIconInvalid = 30;

// Numbers of the indicator tooltips in the text resource.
inline constexpr unsigned int kTextNotAvailable = 28;
inline constexpr unsigned int kTextRefreshing = 29;
inline constexpr unsigned int kTextModified = 30;

// The dynamic property on an indicator window that names the icon it shows, for dumps.
inline constexpr const char* kIndicatorIconProperty = "tavrikIcon";

class TAVRIK_UI_EXPORT CFdtControlBase : public IFdtControl, public ILayoutItem {
public:
    CFdtControlBase(int controlId, IApplicationView* parentView, IUIController* controller,
                    bool enableIconTooltip);
    ~CFdtControlBase() override;
    CFdtControlBase(const CFdtControlBase&) = delete;
    CFdtControlBase& operator=(const CFdtControlBase&) = delete;

    // IFdtControl
    int GetControlId() override;
    QString GetTag() override;
    void SetViewId(int viewId) override;
    // The base has nothing to apply.
    void Update(const XmlNode& controlData) override;
    int GetIndicatorState() override;
    // Unless the description disabled the control for good, the input element is made
    // editable exactly when IsEditable(). The types run it when their windows are created
    // and on every update; the views on every change of the rights.
    void RefreshEnabledState() override;
    bool IsEditable() override;
    void ShowIndicatorIcon(QWidget* window, const QIcon& icon) override;

    // ILayoutItem, over the windows the type names.
    QSize GetSize() override;
    QPoint GetPosition() override;
    void SetPosition(int x, int y) override;
    int GetGroupType() override;
    bool GetNewRow() override;
    void SetNewRow(bool newRow) override;
    int GetColumn() override;
    void SetColumn(int column) override;

    // The union of the existing windows in the parent window's client coordinates.
    QRect GetBoundingRect();

    // Description steps of the factory.
    // The windows are named after the tag, so they are renamed with it.
    void SetTag(const QString& tag);
    void SetControlWidth(int width);
    void SetControlHeight(int height);
    // Not part of the layout managers' view of an item: the factory sets the group once.
    void SetGroupType(int groupType);
    // More than 1 sizes the label for that many lines of the parent window's font.
    void SetLabelLines(unsigned int lines);
    // Applies the description's enabled flag to the input element: false disables it and
    // keeps RefreshEnabledState from ever enabling it; true leaves it to the rights
    // (RefreshEnabledState), so that no control starts editable that the user may not edit.
    virtual void ApplyDescriptionEnabled(bool enabled);
    // Whether the user may change the value now: the description did not disable the
    // control and IsEditable(). No control raises a value event otherwise.
    bool IsInputEditable();

    int GetViewId() const;
    bool HasSemanticError() const;
    QString GetSemanticErrorText() const;
    bool IsAvailable() const;
    bool IsRefreshing() const;
    // The modified flag of the last control data.
    bool IsModified() const;
    bool IsEnabled() const;
    bool IsDisabledByDescription() const;
    bool IsIconTooltipEnabled() const;
    unsigned int GetLabelLines() const;
    int GetLabelWidth() const;
    int GetLabelHeight() const;
    int GetControlWidth() const;
    int GetControlHeight() const;

    // The state of the indicator for the given inputs, by the first rule that matches.
    struct IndicatorInputs {
        bool available = true;
        bool refreshing = false;
        bool inputInvalid = false;
        QString validationMessage;
        bool hasSemanticError = false;
        QString semanticErrorText;
        bool modified = false;
    };
    struct IndicatorOutcome {
        int state = 0;
        unsigned int icon = kIconNormal;
        QString tooltip;
    };
    static IndicatorOutcome EvaluateIndicator(const IndicatorInputs& inputs, bool enableIconTooltip,
                                              ITextResource* textResource);

protected:
    // Every existing window of the control, for the layout; null entries are skipped.
    virtual std::vector<QWidget*> LayoutWindows() const = 0;
    // Makes the input element editable or not (read-only for the text types, disabled for
    // the others); the types that take no input have nothing to do.
    virtual void SetInputEditable(bool /*editable*/) {}

    // The parent view's window; null when there is no view or it has no window.
    QWidget* ParentWindow() const;
    IApplicationView* ParentView() const;
    IUIController* Controller() const;
    ITextResource* TextResource() const;
    // The object name of the input element: the tag, else "control" + the id.
    QString WindowName() const;
    // Gives the existing windows their names from WindowName.
    virtual void NameWindows() {}
    // The platform's default GUI font, in which the controls' windows show their text.
    static QFont DefaultGuiFont();
    // The default GUI font on a window, unless it already inherits it from its parent.
    static void UseDefaultGuiFont(QWidget* window);
    // The label (at the left, word-wrapped plain text) and the 16 by 16 indicator, as
    // children of the parent in the default GUI font, at the top edge.
    static QLabel* CreateLabelWindow(QWidget* parent, int width, int height);
    static QLabel* CreateIndicatorWindow(QWidget* parent, int x);
    // The label and the indicator beside it (showing the normal icon), as every labelled
    // type has them, at the top edge of the parent.
    void CreateLabelAndIndicator(QWidget* parent, QPointer<QLabel>& label,
                                 QPointer<QLabel>& indicator);
    // The label side of every labelled type: label column, label 32 high, icon gap 10.
    void UseLabelGeometry();
    // The labelled input types (text, packed ASCII, combo box, IP address) add an input of
    // 150 x 24, unit gap 10 and a unit of 50 x 24.
    void UseLabelledInputGeometry();
    // Where the input element starts: after the label, its gap, the indicator and its gap.
    qint64 InputX() const;
    static constexpr int kIndicatorSize = 16;
    // The unit window beside the input of the labelled input types.
    int GetUnitGap() const;
    int GetUnitWidth() const;
    int GetUnitHeight() const;

    // State attribute readers of control data.
    void ReadModified(const XmlNode& data);
    void ReadAvailable(const XmlNode& data);
    void ReadRefreshing(const XmlNode& data);
    void ReadSemanticError(const XmlNode& data);
    // "./@enabled" by ParseBool, absent = true; a text that is not a boolean raises.
    void ReadEnabled(const XmlNode& data);
    // Window text or tooltip, only when the attribute is present and the window exists.
    void ApplyTextAttribute(const XmlNode& data, QLatin1String name, QWidget* window);
    // SetLabel with the label attribute, when it is present.
    void ApplyLabelAttribute(const XmlNode& data);
    // Shows the DTM's label, which is plain text, and names the label after it. With an input
    // the label becomes its buddy, and so the input is labelled by it for a screen reader; a
    // buddy's '&' marks a mnemonic, so each '&' is doubled, which the label shows as the one
    // '&' the DTM wrote.
    static void ShowLabel(QLabel* label, const QString& text, QWidget* input = nullptr);
    // The label's text as the DTM gave it.
    static QString LabelText(const QLabel* label);
    void ApplyTooltipAttribute(const XmlNode& data, QWidget* window);
    // "./@visible" by ParseBool, absent = true.
    static bool ReadVisible(const XmlNode& data);

    // Shows the outcome in the indicator window, gives it its tooltip and tells the view
    // when the state changed.
    void ShowIndicator(QWidget* indicatorWindow, const IndicatorInputs& inputs);
    IndicatorInputs StateInputs() const;
    // Puts the icon with that resource id into the window and names it for dumps.
    void ShowIndicatorIconId(QWidget* window, unsigned int icon);
    // Gives the input windows their accessible descriptions (InputDescription); the types
    // with an indicator run it whenever what they describe changes.
    virtual void DescribeInputs() {}
    // What a screen reader hears of an input window besides its name: its own words (a check
    // box's tooltip), the unit and the state the indicator shows, joined by "; ".
    QString InputDescription(const QString& own, const QString& unit = QString()) const;
    // Sets the description only when it changes, which a screen reader is told of.
    static void SetAccessibleDescription(QWidget* window, const QString& description);
    // An event came back failed: its text becomes the semantic error.
    void TakeEventFailure(const QString& failureText);
    // A type that reads its semantic error from an attribute of its own.
    void SetSemanticError(bool hasError, const QString& text);
    void SetRefreshing(bool refreshing);
    // Set while Update runs (CBlockEvents), so that what the update does to the windows
    // raises no events.
    bool& BlockEventsFlag();
    bool EventsBlocked() const;

    // Widgets are deleted at once, unless a callback from one of them is running: then it is
    // hidden and goes when control returns to the event loop.
    // The pointer is cleared either way: a window on its way out no longer exists.
    template <class TWindow>
    void DestroyWindow(QPointer<TWindow>& window) {
        QWidget* doomed = window.data();
        window.clear();
        DestroyWidget(doomed);
    }
    void DestroyWidget(QWidget* window);
    // Counts the callbacks from our widgets that are running; safe when the control is
    // deleted inside the callback.
    class CWidgetCallback {
    public:
        explicit CWidgetCallback(CFdtControlBase& control)
            : m_control(control), m_alive(control.Lifetime()) {
            m_control.EnterCallback();
        }
        ~CWidgetCallback() {
            if (!m_alive.expired()) m_control.LeaveCallback();
        }
        CWidgetCallback(const CWidgetCallback&) = delete;
        CWidgetCallback& operator=(const CWidgetCallback&) = delete;
        bool ControlAlive() const { return !m_alive.expired(); }

    private:
        CFdtControlBase& m_control;
        std::weak_ptr<void> m_alive;
    };
    // Expires when the control is deleted, for code that runs on after handing control to
    // the edit model (which may delete the view and its controls).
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

// Sums of geometry values from outside stay within what a widget takes.
TAVRIK_UI_EXPORT int ClampExtent(qint64 value);
TAVRIK_UI_EXPORT int ClampCoordinate(qint64 value);

}  // namespace tavrik
