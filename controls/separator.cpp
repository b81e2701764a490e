#include "tavrik/controls/separator.h"

#include <QPainter>

namespace tavrik {

namespace {

// A one-pixel line from `from` towards `to`, the end point itself left out, in either
// direction, as a line is drawn on the platform the layout comes from.
void HorizontalLine(QPainter& painter, int from, int to, int y, const QColor& colour) {
    if (from == to) return;
    const int first = from < to ? from : to + 1;
    const int last = from < to ? to - 1 : from;
    painter.fillRect(QRect(QPoint(first, y), QPoint(last, y)), colour);
}

}  // namespace

CSeparator::CSeparator(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CSeparator::Paint(QPainter& painter, const QRect& rect, const QPalette& palette) {
    painter.fillRect(rect, palette.color(QPalette::Button));
    const int left = rect.left();
    const int right = rect.left() + rect.width();
    // Truncating toward zero, so an empty window still puts its line on the top row.
    const int y = rect.top() + (rect.height() - 1) / 2;
    HorizontalLine(painter, left + 2, right - 2, y, palette.color(QPalette::Dark));
    HorizontalLine(painter, left + 2, right - 2, y + 1, palette.color(QPalette::Light));
}

void CSeparator::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    Paint(painter, rect(), palette());
}

}  // namespace tavrik
