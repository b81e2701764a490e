// A push button that hands its action id, with its tag, to the edit model when clicked. It
// has no indicator. The description may start it disabled, but control data may enable it
// again: the description's flag is not kept against later updates.
#pragma once

#include "tavrik/controls/fdt_control_base.h"

#include <QMetaObject>
#include <QPointer>
#include <QPushButton>

namespace tavrik {

class CFdtButtonControl : public CFdtControlBase {
public:
    CFdtButtonControl(int controlId, IApplicationView* parentView, IUIController* controller);
    ~CFdtButtonControl() override;

    // IFdtControl
    void Create() override;
    void Destroy() override;
    // The button's caption.
    void SetLabel(const QString& label) override;
    QString GetTypeName() override;
    // Tooltip, enabled and label; nothing else applies to a button.
    void Update(const XmlNode& controlData) override;
    // Disables the button, or leaves it to the rights, and nothing more: the flag is not
    // kept against later updates.
    void ApplyDescriptionEnabled(bool enabled) override;

    void OnClicked();

    void SetActionId(int actionId) { m_actionId = actionId; }
    int GetActionId() const { return m_actionId; }
    QPushButton* Window() const { return m_button; }

protected:
    std::vector<QWidget*> LayoutWindows() const override;
    // The button is enabled exactly when IsEditable().
    void SetInputEditable(bool editable) override;
    void NameWindows() override;

private:
    void DestroyWindows();

    QPointer<QPushButton> m_button;
    QMetaObject::Connection m_clickConnection;
    int m_actionId = -1;
};

}  // namespace tavrik
