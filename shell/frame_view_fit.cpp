#include "shell/frame_view_fit.h"

#include "tavrik/views/view_object_names.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QScrollBar>
#include <QTabBar>
#include <QWidget>

#include <algorithm>

namespace tavrik {

namespace {

bool IsViewPanel(const QObject* object) {
    return object->isWidgetType() && IsViewObjectName(object->objectName());
}

// The view panels under the control, each name read once: a view of thousands of controls
// has tens of thousands of widgets, and the measures below ask about each again.
using Panels = QSet<const QObject*>;

// The nearest view panel around `widget`, below `control`; null outside any view.
QWidget* EnclosingPanel(const QWidget* widget, const QWidget* control, const Panels& panels) {
    for (QWidget* parent = widget->parentWidget(); parent && parent != control;
         parent = parent->parentWidget()) {
        if (panels.contains(parent)) return parent;
    }
    return nullptr;
}

bool IsPanelScrollBar(const QWidget* child) {
    return qobject_cast<const QScrollBar*>(child) &&
           (child->objectName() == kViewHorizontalScrollBarName || child->objectName() == kViewVerticalScrollBarName);
}

// What the panel needs: the room its own controls take at its scroll origin, with a margin
// on the right and at the bottom as wide as the one they leave on the left and at the top,
// and at least the scroll size its layout gave it. A bar the panel shows tells that size
// exactly: its range is what the panel lacks (the other bar's room included).
QSize NeededSize(const QWidget* panel, const Panels& panels) {
    const QPoint offset = ViewScrollOffset(panel);
    int left = -1;
    int top = -1;
    int right = 0;
    int bottom = 0;
    QSize scrolled(0, 0);
    for (const QObject* object : panel->children()) {
        if (!object->isWidgetType() || panels.contains(object)) continue;
        const auto* child = static_cast<const QWidget*>(object);
        if (child->isWindow() || child->isHidden()) continue;
        if (IsPanelScrollBar(child)) {
            const auto* bar = static_cast<const QScrollBar*>(child);
            if (bar->objectName() == kViewHorizontalScrollBarName)
                scrolled.setWidth(panel->width() + bar->maximum());
            else
                scrolled.setHeight(panel->height() + bar->maximum());
            continue;
        }
        QRect rect = child->geometry().translated(offset);
        // A tab bar spans its panel; what it needs is one row of its tabs.
        if (const auto* tabs = qobject_cast<const QTabBar*>(child))
            rect = QRect(rect.topLeft(), QSize(tabs->sizeHint().width(), 0));
        left = left < 0 ? rect.left() : std::min(left, rect.left());
        top = top < 0 ? rect.top() : std::min(top, rect.top());
        right = std::max(right, rect.left() + rect.width());
        bottom = std::max(bottom, rect.top() + rect.height());
    }
    return QSize(right + std::max(0, left), bottom + std::max(0, top)).expandedTo(scrolled);
}

}  // namespace

FrameViewFit MeasureFrameViews(const QWidget* control) {
    FrameViewFit fit;
    if (!control) return fit;
    // Every panel comes before the panels inside it; taken backwards, a container's pages
    // are measured before the container.
    QList<QWidget*> panels = control->findChildren<QWidget*>();
    panels.removeIf([](const QWidget* widget) { return !IsViewPanel(widget); });
    const Panels known(panels.cbegin(), panels.cend());
    struct Inner {
        QSize largest;  // the largest size a page inside wants
        QSize room;     // the container's size less a shown page's; invalid until one is seen
    };
    QHash<const QWidget*, Inner> inner;
    for (auto it = panels.crbegin(); it != panels.crend(); ++it) {
        const QWidget* panel = *it;
        QSize wanted = NeededSize(panel, known);
        if (const auto found = inner.constFind(panel); found != inner.cend() && found->room.isValid())
            wanted = wanted.expandedTo(found->largest + found->room);
        if (QWidget* outer = EnclosingPanel(panel, control, known)) {
            Inner& around = inner[outer];
            around.largest = around.largest.expandedTo(wanted);
            if (!panel->isHidden()) {
                const QSize room = outer->size() - panel->size();
                around.room = QSize(std::max(0, room.width()), std::max(0, room.height()));
            }
            continue;
        }
        fit.wanted = fit.wanted.expandedTo(wanted);
        if (panel->isVisible()) fit.shown = panel->size();
    }
    return fit;
}

}  // namespace tavrik
