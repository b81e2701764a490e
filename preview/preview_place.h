// Where the author was in the views: the view shown, the page of a tabbed container, how far
// each view and page is scrolled, and the control with the focus. Taken before a reload and
// given back after it, for what the new views still have (same view id, same tab index,
// same object name: the tag, or control<ID> without one).
#pragma once

#include <QHash>
#include <QPoint>
#include <QString>

namespace tavrik {

class IUIController;

class CPreviewPlace {
public:
    static CPreviewPlace Take(IUIController* controller);
    // The view and page at once; the scroll positions and the focus once the views are laid
    // out (the next turn of the event loop).
    void GiveBack(IUIController* controller) const;

    int ViewId() const { return m_viewId; }

private:
    int m_viewId = -1;
    int m_tabIndex = -1;
    // By the object name of the view or page ("view21"): the horizontal and vertical values.
    QHash<QString, QPoint> m_scrolled;
    QString m_focus;
};

}  // namespace tavrik
