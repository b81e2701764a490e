/*
 * Shows a piece of word-wrapped text in a single label that exists from Create until Destroy or
 * the destructor. Text arrives through SetLabel, directly or from control data, and is held only
 * by the label itself, so Create has to come first.
 */
#include "tavrik/controls/static_text_control.h"

#include "tavrik/common/xml.h"
#include "tavrik/controls/control_names.h"

namespace tavrik {

CFdtStaticTextControl::CFdtStaticTextControl(int controlId, IApplicationView* parentView,
                                             IUIController* controller)
    : CFdtControlBase(controlId, parentView, controller, false) {
    SetControlWidth(400);
    SetControlHeight(20);
}

CFdtStaticTextControl::~CFdtStaticTextControl() {
    DestroyWindow(m_window);
}

void CFdtStaticTextControl::Create() {
    QWidget* parent = ParentWindow();
    if (!parent || m_window) return;
    m_font = DefaultGuiFont();
    m_window = new QLabel(parent);
    m_window->setFont(m_font);
    // Left to itself, QLabel guesses the format and would render text that looks like markup as
    // rich text.
    m_window->setTextFormat(Qt::PlainText);
    m_window->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_window->setWordWrap(true);
    m_window->setGeometry(0, 0, ClampExtent(GetControlWidth()), ClampExtent(GetControlHeight()));
    NameWindows();
    m_window->show();
}

void CFdtStaticTextControl::Destroy() {
    DestroyWindow(m_window);
}

void CFdtStaticTextControl::SetLabel(const QString& label) {
    // Without a window the text is dropped; nothing here keeps it for a later Create.
    if (m_window) m_window->setText(label);
}

QString CFdtStaticTextControl::GetTypeName() {
    return control_names::kStaticTextControl;
}

void CFdtStaticTextControl::Update(const XmlNode& data) {
    const QString label(control_names::kLabel);
    // Data without the attribute leave the shown text as it is.
    if (data.HasAttribute(label)) SetLabel(data.Attribute(label));
}

std::vector<QWidget*> CFdtStaticTextControl::LayoutWindows() const {
    if (!m_window) return {};
    return {m_window.data()};
}

void CFdtStaticTextControl::NameWindows() {
    if (m_window) m_window->setObjectName(WindowName());
}

}  // namespace tavrik
