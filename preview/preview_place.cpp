#include "preview/preview_place.h"

#include "tavrik/model/ui_controller.h"
#include "tavrik/views/application_view.h"
#include "tavrik/views/view_object_names.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <QWidget>

namespace tavrik {

namespace {

QScrollBar* Bar(const QWidget* view, QLatin1String name) {
    return view->findChild<QScrollBar*>(name, Qt::FindDirectChildrenOnly);
}

void ScrollTo(QWidget* view, const QPoint& offset) {
    if (QScrollBar* bar = Bar(view, kViewHorizontalScrollBarName)) bar->setValue(offset.x());
    if (QScrollBar* bar = Bar(view, kViewVerticalScrollBarName)) bar->setValue(offset.y());
}

// A tab page not shown makes its controls, and so its scroll bars, when it is first shown:
// its offset waits until then, and is set once the page is laid out in its place.
class ScrollWhenShown : public QObject {
public:
    ScrollWhenShown(QWidget* view, QPoint offset) : QObject(view), m_offset(offset) {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != parent() || event->type() != QEvent::Show) return false;
        auto* view = static_cast<QWidget*>(watched);
        view->removeEventFilter(this);
        const QPointer<QWidget> guard(view);
        QTimer::singleShot(0, view, [guard, offset = m_offset] {
            if (guard) ScrollTo(guard, offset);
        });
        deleteLater();
        return false;
    }

private:
    QPoint m_offset;
};

QWidget* ActiveWindow(IUIController* controller) {
    if (!controller) return nullptr;
    IApplicationView* view = controller->GetView(controller->GetActiveViewId());
    return view ? view->GetWindow() : nullptr;
}

}  // namespace

CPreviewPlace CPreviewPlace::Take(IUIController* controller) {
    CPreviewPlace place;
    QWidget* window = ActiveWindow(controller);
    if (!window) return place;
    place.m_viewId = controller->GetActiveViewId();
    if (const auto* tabs = window->findChild<QTabBar*>(TabsObjectName(place.m_viewId)))
        place.m_tabIndex = tabs->currentIndex();
    // The view itself and its pages; one pass over what lies below the view.
    QList<QWidget*> views{window};
    for (QWidget* child : window->findChildren<QWidget*>())
        if (IsViewObjectName(child->objectName())) views.append(child);
    for (const QWidget* view : views) {
        const QPoint offset = ViewScrollOffset(view);
        if (!offset.isNull()) place.m_scrolled.insert(view->objectName(), offset);
    }
    // The focus by the name of the nearest named widget: a control's inner widgets (the
    // parts of an IP address, a combo box's editor) are found by their control's name.
    for (QWidget* focus = QApplication::focusWidget(); focus && focus != window;
         focus = focus->parentWidget()) {
        if (!window->isAncestorOf(focus)) break;
        if (!focus->objectName().isEmpty() && !focus->objectName().startsWith(QLatin1String("qt_"))) {
            place.m_focus = focus->objectName();
            break;
        }
    }
    return place;
}

void CPreviewPlace::GiveBack(IUIController* controller) const {
    QWidget* window = ActiveWindow(controller);
    if (!window || controller->GetActiveViewId() != m_viewId) return;
    if (auto* tabs = window->findChild<QTabBar*>(TabsObjectName(m_viewId));
        tabs && m_tabIndex >= 0 && m_tabIndex < tabs->count())
        tabs->setCurrentIndex(m_tabIndex);
    if (m_scrolled.isEmpty() && m_focus.isEmpty()) return;
    // The bars get their ranges when the views are laid out; the window may be gone by then.
    const QPointer<QWidget> guard(window);
    QTimer::singleShot(0, window, [guard, scrolled = m_scrolled, focus = m_focus] {
        if (!guard) return;
        QList<QWidget*> views{guard.data()};
        for (QWidget* child : guard->findChildren<QWidget*>())
            if (scrolled.contains(child->objectName())) views.append(child);
        for (QWidget* view : views) {
            const auto offset = scrolled.constFind(view->objectName());
            if (offset == scrolled.cend()) continue;
            if (view->isVisible())
                ScrollTo(view, *offset);
            else
                new ScrollWhenShown(view, *offset);
        }
        if (focus.isEmpty()) return;
        for (QWidget* widget : guard->findChildren<QWidget*>(focus)) {
            if (!widget->isVisible() || !widget->isEnabled()) continue;
            widget->setFocus(Qt::OtherFocusReason);
            break;
        }
    });
}

}  // namespace tavrik
