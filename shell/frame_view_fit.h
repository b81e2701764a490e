// How large the application views inside a hosted control want to be, so that the frame can
// open its window at a size that shows each of them without scrolling. Views are the panels
// named "view<ID>"; a tabbed container holds its pages as such panels of its own.
#pragma once

#include <QSize>

class QWidget;

namespace tavrik {

struct FrameViewFit {
    // The size of the view shown now; invalid while none is shown.
    QSize shown;
    // The largest size any view needs for its content with the margins it starts with (a
    // container: its largest page and the room around its pages, its tabs in one row);
    // a hidden view counts as well, since a person may pick it next.
    QSize wanted;
};

FrameViewFit MeasureFrameViews(const QWidget* control);

}  // namespace tavrik
