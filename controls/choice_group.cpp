#include "tavrik/controls/choice_group.h"

#include <QRect>

#include <algorithm>

namespace tavrik {

CChoiceGroup::CChoiceGroup(QWidget* parent) : QGroupBox(parent) {}

void CChoiceGroup::SetLabel(const QString& label) {
    // Qt relates the buttons to a box only while it has a title, and takes a title's '&' for a
    // mnemonic mark; doubled, it marks none.
    QString title = label;
    title.replace(QLatin1Char('&'), QStringLiteral("&&"));
    setTitle(title);
    setAccessibleName(label);
}

void CChoiceGroup::FitToButtons() {
    QRect all;
    for (QWidget* button : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        all |= button->geometry();
    resize(std::max(0, all.right() + 1), std::max(0, all.bottom() + 1));
}

void CChoiceGroup::paintEvent(QPaintEvent* /*event*/) {}

}  // namespace tavrik
