#include "tavrik/views/application_view.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace tavrik {

namespace {

// Qt queues a polish request for every widget made and a repaint for every widget shown,
// and deleting a widget that still has an event queued searches the whole queue for it:
// a view of thousands of widgets would go in the square of their number. Each kind is
// answered in one pass over the queue instead, as the event loop would answer it; with
// updates off, the repaints of a window about to go do nothing.
void AnswerQueuedEvents(QWidget* window) {
    window->setUpdatesEnabled(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
}

}  // namespace

void DestroyApplicationView(IApplicationView* view) {
    if (!view) return;
    if (QPointer<QWidget> window = view->GetWindow(); window) {
        AnswerQueuedEvents(window);
        delete window.data();
    }
    delete view;
}

}  // namespace tavrik
