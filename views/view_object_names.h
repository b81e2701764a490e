// The object names scripts and widget dumps find views by: "view<VIEWID>" for a view or a
// tab page, "tabs<VIEWID>" for a tabbed container's tab bar.
#pragma once

#include <QString>

namespace tavrik {

inline QString ViewObjectName(int viewId) {
    return QStringLiteral("view%1").arg(static_cast<quint32>(viewId));
}

inline QString TabsObjectName(int viewId) {
    return QStringLiteral("tabs%1").arg(static_cast<quint32>(viewId));
}

}  // namespace tavrik
