// The object names scripts and widget dumps find views by: "view<VIEWID>" for a view or a
// tab page, "tabs<VIEWID>" for a tabbed container's tab bar, and the two scroll bars a view
// panel has once its layout gave it a scroll size.
#pragma once

#include <QLatin1String>
#include <QPoint>
#include <QScrollBar>
#include <QString>
#include <QStringView>
#include <QWidget>

namespace tavrik {

inline constexpr QLatin1String kViewHorizontalScrollBarName{"viewHorizontalScrollBar"};
inline constexpr QLatin1String kViewVerticalScrollBarName{"viewVerticalScrollBar"};

inline QString ViewObjectName(int viewId) {
    return QStringLiteral("view%1").arg(static_cast<quint32>(viewId));
}

inline QString TabsObjectName(int viewId) {
    return QStringLiteral("tabs%1").arg(static_cast<quint32>(viewId));
}

// Whether the name is a view's or a tab page's: "view" and digits.
inline bool IsViewObjectName(QStringView name) {
    constexpr qsizetype kPrefix = 4;
    if (name.size() <= kPrefix || !name.startsWith(QLatin1String("view"))) return false;
    for (QChar c : name.mid(kPrefix))
        if (c < u'0' || c > u'9') return false;
    return true;
}

// How far a view panel has scrolled its content: the panel moves its children by hand and
// keeps the offset in its two bars.
inline QPoint ViewScrollOffset(const QWidget* panel) {
    QPoint offset;
    for (const auto* bar : panel->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly)) {
        if (bar->objectName() == kViewHorizontalScrollBarName) offset.setX(bar->value());
        if (bar->objectName() == kViewVerticalScrollBarName) offset.setY(bar->value());
    }
    return offset;
}

}  // namespace tavrik
