#include "tavrik/controls/caption_label.h"

#include <QFontMetrics>
#include <QRect>

#include <algorithm>

namespace tavrik {

namespace {

// A one-line field centres its text in this height.
constexpr int kOneLineFieldHeight = 24;

// How far the first line goes down, given the height the whole text takes.
int TopMargin(const QLabel* label, int lineHeight, int textHeight) {
    const int offset = std::max(0, (kOneLineFieldHeight - lineHeight) / 2);
    return std::clamp(label->height() - textHeight, 0, offset);
}

}  // namespace

void AlignFirstLine(QLabel* label, const QString& text) {
    const QFontMetrics metrics(label->font());
    const int lineHeight = metrics.height();
    // Most labels stand on one line; only one that does not is laid out as it wraps.
    const bool oneLine = !text.contains(u'\n') && metrics.horizontalAdvance(text) <= label->width();
    const int textHeight =
        oneLine ? lineHeight
                : metrics
                      .boundingRect(QRect(0, 0, std::max(1, label->width()), 1 << 20),
                                    Qt::TextWordWrap, text)
                      .height();
    label->setContentsMargins(0, TopMargin(label, lineHeight, textHeight), 0, 0);
}

CCaptionLabel::CCaptionLabel(QWidget* parent) : QLabel(parent) {}

void CCaptionLabel::SetCaption(const QString& caption, const QString& shown) {
    m_caption = caption;
    // The margin of one line costs no measuring; the paint tells whether it stays.
    const int lineHeight = QFontMetrics(font()).height();
    setContentsMargins(0, TopMargin(this, lineHeight, lineHeight), 0, 0);
    m_measured = false;
    setText(shown);
}

void CCaptionLabel::paintEvent(QPaintEvent* event) {
    if (!m_measured) {
        m_measured = true;
        // A text that wraps changes the margin, and the label draws in its new contents.
        AlignFirstLine(this, m_caption);
    }
    QLabel::paintEvent(event);
}

}  // namespace tavrik
