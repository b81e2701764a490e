/*
 * Paints the label's text elided at the right to the width of contentsRect(): the cut text is
 * worked out afresh on each paint, so a resize leaves no stale copy.
 */
#include "tavrik/controls/ellipsis_label.h"

#include <QPainter>
#include <QStyle>

namespace tavrik {

CEllipsisLabel::CEllipsisLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QString CEllipsisLabel::ShownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void CEllipsisLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(),
                          isEnabled(), ShownText(), foregroundRole());
}

}  // namespace tavrik
