/*
 * Puts the stored handler in front of each close: a false answer keeps the window open, no handler
 * allows it.
 */
#include "shell/frame_main_window.h"

#include <QCloseEvent>

namespace tavrik {

CFrameMainWindow::CFrameMainWindow(QWidget* parent) : QMainWindow(parent) {}

void CFrameMainWindow::closeEvent(QCloseEvent* event) {
    if (m_closeHandler && !m_closeHandler()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

}  // namespace tavrik
