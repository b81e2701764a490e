// A bold heading with an etched line from the end of its text to the right edge. The line
// is laid out anew whenever the text or the place changes.
#pragma once

#include "tavrik/controls/ellipsis_label.h"
#include "tavrik/controls/fdt_control_base.h"
#include "tavrik/controls/separator.h"

#include <QFont>
#include <QPointer>

namespace tavrik {

class CFdtCaptionControl : public CFdtControlBase {
public:
    CFdtCaptionControl(int controlId, IApplicationView* parentView, IUIController* controller);
    ~CFdtCaptionControl() override;

    void Create() override;
    // The separator goes with its parent window.
    void Destroy() override;
    void SetLabel(const QString& label) override;
    QString GetTypeName() override;
    // The label attribute only, then the line.
    void Update(const XmlNode& controlData) override;
    void SetPosition(int x, int y) override;

    CEllipsisLabel* Window() const { return m_window; }
    CSeparator* Separator() const { return m_separator; }
    QFont Font() const { return m_font; }

protected:
    std::vector<QWidget*> LayoutWindows() const override;
    void NameWindows() override;

private:
    void LayoutSeparator();

    QPointer<CEllipsisLabel> m_window;
    QPointer<CSeparator> m_separator;
    QFont m_font;
};

}  // namespace tavrik
