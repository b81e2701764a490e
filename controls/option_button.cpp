#include "tavrik/controls/option_button.h"

#include "tavrik/controls/option_control.h"

#include <QEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace tavrik {

COptionButton::COptionButton(const QString& tag, CFdtOptionControl* owner, QWidget* parent)
    : QRadioButton(parent), m_tag(tag), m_owner(owner) {
    // Buttons of different controls share the view as parent; the option control's button
    // group keeps each control's buttons exclusive among themselves, and a button in a group
    // follows the group rather than its siblings. Left auto-exclusive, the button is still
    // announced as a radio button, not as a check box.
    connect(this, &QAbstractButton::clicked, this, &COptionButton::OnClicked);
}

void COptionButton::SetCaption(const QString& caption) {
    setText(caption);
    // Qt would name the button after its text with the '&' taken as a mnemonic mark.
    setAccessibleName(caption);
    RefreshToolTip();
}

int COptionButton::TextWidth() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_RadioButtonContents, &option, this).width();
}

QString COptionButton::ShownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, TextWidth(), Qt::TextShowMnemonic);
}

void COptionButton::RefreshToolTip() {
    const QString tip = IsCaptionCut() ? text() : QString();
    if (toolTip() != tip) setToolTip(tip);
}

void COptionButton::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = ShownText();
    painter.drawControl(QStyle::CE_RadioButton, option);
}

void COptionButton::resizeEvent(QResizeEvent* event) {
    QRadioButton::resizeEvent(event);
    RefreshToolTip();
}

void COptionButton::changeEvent(QEvent* event) {
    QRadioButton::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        RefreshToolTip();
}

void COptionButton::OnClicked() {
    if (m_owner) m_owner->OnOptionClick(m_tag);
}

}  // namespace tavrik
