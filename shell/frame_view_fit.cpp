#include "shell/frame_view_fit.h"

#include "tavrik/views/view_object_names.h"

#include <QScrollBar>
#include <QTabBar>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace tavrik {

namespace {

// A view's panel is a plain widget named after the view; a control's window of that name
// (a tag such as "view3") is none. The class is asked first: a view of thousands of controls
// would otherwise read the name of every window, each kept by Qt in a block of its own.
bool IsViewPanel(const QObject* object) {
    return object->isWidgetType() && object->metaObject() == &QWidget::staticMetaObject &&
           IsViewObjectName(object->objectName());
}

// A view panel with what it needs itself and, for a container, what its pages need.
struct Panel {
    explicit Panel(const QWidget* panel, qsizetype around = -1) : widget(panel), outer(around) {}

    const QWidget* widget;
    // The panel this one is a page of; -1 for a view of its own.
    qsizetype outer;
    QSize needed;
    QSize largest;  // the largest size a page inside wants
    QSize room;     // the container's size less a shown page's; invalid until one is seen
};

// What the panel needs: the room its own controls take at its scroll origin, with a margin
// on the right and at the bottom as wide as the one they leave on the left and at the top,
// and at least the scroll size its layout gave it. A bar the panel shows tells that size
// exactly: its range is what the panel lacks (the other bar's room included). The panels
// among its children (a container's pages) go on the list, as pages of this one.
QSize MeasurePanel(std::vector<Panel>& panels, qsizetype index) {
    const QWidget* panel = panels[static_cast<size_t>(index)].widget;
    const QPoint offset = ViewScrollOffset(panel);
    int left = -1;
    int top = -1;
    int right = 0;
    int bottom = 0;
    QSize scrolled(0, 0);
    for (const QObject* object : panel->children()) {
        if (!object->isWidgetType()) continue;
        const auto* child = static_cast<const QWidget*>(object);
        if (IsViewPanel(child)) {
            panels.emplace_back(child, index);
            continue;
        }
        if (child->isWindow() || child->isHidden()) continue;
        if (const auto* bar = qobject_cast<const QScrollBar*>(child)) {
            const QString name = bar->objectName();
            if (name == kViewHorizontalScrollBarName) {
                scrolled.setWidth(panel->width() + bar->maximum());
                continue;
            }
            if (name == kViewVerticalScrollBarName) {
                scrolled.setHeight(panel->height() + bar->maximum());
                continue;
            }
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
    // The views are panels among the frame's few widgets around them, and a container's pages
    // are panels among its children; the windows of the controls inside a panel hold none, so
    // a view of thousands of controls is looked through one level deep, never further.
    std::vector<Panel> panels;
    std::vector<const QObject*> outside;
    // Backwards onto the stack, so that the views come in the order of the tree.
    const auto pushChildren = [&outside](const QObject* node) {
        const QObjectList& children = node->children();
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            if ((*it)->isWidgetType()) outside.push_back(*it);
    };
    pushChildren(control);
    while (!outside.empty()) {
        const QObject* node = outside.back();
        outside.pop_back();
        if (IsViewPanel(node))
            panels.emplace_back(static_cast<const QWidget*>(node));
        else
            pushChildren(node);
    }
    // Every page comes after the panel it is in; taken backwards, a container's pages are
    // measured before the container.
    for (qsizetype index = 0; index < qsizetype(panels.size()); ++index)
        panels[static_cast<size_t>(index)].needed = MeasurePanel(panels, index);
    for (auto it = panels.crbegin(); it != panels.crend(); ++it) {
        const Panel& panel = *it;
        QSize wanted = panel.needed;
        if (panel.room.isValid()) wanted = wanted.expandedTo(panel.largest + panel.room);
        if (panel.outer >= 0) {
            Panel& around = panels[static_cast<size_t>(panel.outer)];
            around.largest = around.largest.expandedTo(wanted);
            if (!panel.widget->isHidden()) {
                const QSize room = around.widget->size() - panel.widget->size();
                around.room = QSize(std::max(0, room.width()), std::max(0, room.height()));
            }
            continue;
        }
        fit.wanted = fit.wanted.expandedTo(wanted);
        if (panel.widget->isVisible()) fit.shown = panel.widget->size();
    }
    return fit;
}

}  // namespace tavrik
