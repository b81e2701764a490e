// A labelled IPv4 address input: label, state indicator and address field side by side. The
// value travels as dotted decimal text. What the user types is handed to the edit model when
// the focus leaves the control and the address differs from the last value that came in or
// went out; moving between the four fields of the address sends nothing.
#pragma once

#include "tavrik/controls/fdt_control_base.h"
#include "tavrik/controls/ip_address_field.h"

#include <QLabel>
#include <QMetaObject>
#include <QPointer>

namespace tavrik {

class CFdtIPAddressControl : public CFdtControlBase {
public:
    CFdtIPAddressControl(int controlId, IApplicationView* parentView, IUIController* controller,
                         bool enableIconTooltip);
    ~CFdtIPAddressControl() override;

    // IFdtControl
    void Create() override;
    void Destroy() override;
    void SetLabel(const QString& label) override;
    QString GetTypeName() override;
    void Update(const XmlNode& controlData) override;

    // One of the four fields lost the focus to `focusNow`.
    void OnFieldKillFocus(QWidget* focusNow, Qt::FocusReason reason);
    // Shows or hides the three windows together.
    void Show(bool visible);
    void RefreshIndicator();

    // The shown address as four decimal numbers joined by dots, first field first.
    QString GetAddressText() const;
    // An address by CIPAddressField::ParseAddress; any other text shows 0.0.0.0.
    void SetAddressText(const QString& text);
    // The shown address differs from the last value of an update or a commit.
    bool HasChanged() const;
    // Hands the shown address to the edit model and makes it the last value.
    void Commit();

    QString GetLastValue() const { return m_lastValue; }
    QLabel* LabelWindow() const { return m_labelWindow; }
    QLabel* IndicatorWindow() const { return m_indicatorWindow; }
    CIPAddressField* AddressWindow() const { return m_address; }

protected:
    std::vector<QWidget*> LayoutWindows() const override;
    // The address field is disabled when not editable.
    void SetInputEditable(bool editable) override;
    void NameWindows() override;
    // The field and its parts are described by the state.
    void DescribeInputs() override;

private:
    void DestroyWindows();

    QPointer<QLabel> m_labelWindow;
    QPointer<QLabel> m_indicatorWindow;
    QPointer<CIPAddressField> m_address;
    QMetaObject::Connection m_focusConnection;
    QString m_lastValue;
};

}  // namespace tavrik
