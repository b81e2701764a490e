// The etched horizontal line of a caption: a shadow line with a highlight line below it,
// across the middle of the window, on the button face colour.
#pragma once

#include <QWidget>

class QPainter;

namespace tavrik {

class CSeparator : public QWidget {
    Q_OBJECT

public:
    explicit CSeparator(QWidget* parent);

    // What the window shows, drawn into any painter: the face fills `rect`; the lines run
    // from left + 2 up to, not including, right - 2 (right as one past the last column).
    static void Paint(QPainter& painter, const QRect& rect, const QPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tavrik
