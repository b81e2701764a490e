// A text that is only shown: one static window in its own copy of the default GUI font. It
// has no indicator, raises no events, and control data change only its text.
#pragma once

#include "tavrik/controls/fdt_control_base.h"

#include <QFont>
#include <QLabel>
#include <QPointer>

namespace tavrik {

class CFdtStaticTextControl : public CFdtControlBase {
public:
    CFdtStaticTextControl(int controlId, IApplicationView* parentView, IUIController* controller);
    ~CFdtStaticTextControl() override;

    void Create() override;
    void Destroy() override;
    void SetLabel(const QString& label) override;
    QString GetTypeName() override;
    // The label attribute only.
    void Update(const XmlNode& controlData) override;

    QLabel* Window() const { return m_window; }

protected:
    std::vector<QWidget*> LayoutWindows() const override;
    void NameWindows() override;

private:
    QPointer<QLabel> m_window;
    QFont m_font;
};

}  // namespace tavrik
