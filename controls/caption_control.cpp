/*
 * Builds the heading as one label window with the separator as its child, so that whatever moves
 * or hides the label takes the line along. Text comes in through SetLabel or Update, and both
 * finish in LayoutSeparator, which measures it with the font stored by Create. Until Create has
 * made the window, neither has anything to show.
 */
#include "tavrik/controls/caption_control.h"

#include "tavrik/common/xml.h"
#include "tavrik/controls/control_names.h"
#include "tavrik/controls/ellipsis_label.h"
#include "tavrik/controls/separator.h"

#include <QFontMetrics>

#include <algorithm>

namespace tavrik {

CFdtCaptionControl::CFdtCaptionControl(int controlId, IApplicationView* parentView,
                                       IUIController* controller)
    : CFdtControlBase(controlId, parentView, controller, false) {
    SetControlWidth(400);
    SetControlHeight(20);
}

CFdtCaptionControl::~CFdtCaptionControl() {
    DestroyWindow(m_window);
}

void CFdtCaptionControl::Create() {
    QWidget* parent = ParentWindow();
    if (!parent || m_window) return;
    m_font = DefaultGuiFont();
    m_font.setWeight(QFont::Bold);
    m_window = new CEllipsisLabel(parent);
    m_window->setFont(m_font);
    m_window->setGeometry(0, 0, ClampExtent(GetControlWidth()), ClampExtent(GetControlHeight()));
    NameWindows();
    m_window->show();
}

void CFdtCaptionControl::Destroy() {
    // Clearing the pointer first makes Separator() null at once, not only when the parent window
    // deletes its child.
    m_separator.clear();
    DestroyWindow(m_window);
}

void CFdtCaptionControl::SetLabel(const QString& label) {
    if (!m_window) return;
    m_window->setText(label);
    LayoutSeparator();
}

QString CFdtCaptionControl::GetTypeName() {
    return control_names::kCaptionControl;
}

void CFdtCaptionControl::Update(const XmlNode& data) {
    const QString label(control_names::kLabel);
    if (m_window && data.HasAttribute(label)) m_window->setText(data.Attribute(label));
    LayoutSeparator();
}

void CFdtCaptionControl::SetPosition(int x, int y) {
    CFdtControlBase::SetPosition(x, y);
    LayoutSeparator();
}

// Makes a new line in place of the old one. In a label 400 wide, a text that measures 120 with its
// trailing space gives a line from x 120, 280 wide; a text of 450 gives width 0 and not a negative
// one. An empty text gets no space, so the line then takes the whole width.
void CFdtCaptionControl::LayoutSeparator() {
    DestroyWindow(m_separator);
    if (!m_window) return;
    const QRect client = m_window->rect();
    QString text = m_window->text();
    if (!text.isEmpty()) text += QLatin1Char(' ');
    const int textWidth = QFontMetrics(m_font).horizontalAdvance(text);
    m_separator = new CSeparator(m_window);
    m_separator->setGeometry(textWidth, client.top(), std::max(0, client.width() - textWidth),
                             client.height());
    // The separator just made has no object name yet.
    NameWindows();
    m_separator->show();
}

std::vector<QWidget*> CFdtCaptionControl::LayoutWindows() const {
    if (!m_window) return {};
    return {m_window.data()};
}

void CFdtCaptionControl::NameWindows() {
    const QString name = WindowName();
    if (m_window) m_window->setObjectName(name);
    if (m_separator) m_separator->setObjectName(name + QStringLiteral(".separator"));
}

}  // namespace tavrik
