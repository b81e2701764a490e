/*
 * Serves the two toolbar extension icons from Qt's built-in pictures and leaves the rest to the
 * base style. standardIcon settles the direction and asks QtExtensionIcon, whose null answer means
 * that the base style has to reply after all. An icon read in full is kept, so later requests read
 * no pictures.
 */
#include "shell/frame_style.h"

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QStyleOption>

namespace tavrik {

CFrameStyle::CFrameStyle(QStyle* base) : QProxyStyle(base) {
    setProperty(kStandardIconsOf, baseStyle()->name());
}

void CFrameStyle::Install() {
    QStyle* style = QApplication::style();
    // Without the cast, a second call would wrap the frame style in another one.
    if (!style || qobject_cast<CFrameStyle*>(style)) return;
    // The frame style owns its base from now on, so that the application keeps it alive.
    QApplication::setStyle(new CFrameStyle(style));
}

QIcon CFrameStyle::standardIcon(StandardPixmap which, const QStyleOption* option,
                                const QWidget* widget) const {
    if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton) {
        // Qt's styles take the direction from the option, else from the application.
        const bool rightToLeft = option ? option->direction == Qt::RightToLeft
                                        : QGuiApplication::layoutDirection() == Qt::RightToLeft;
        QIcon icon = QtExtensionIcon(which, rightToLeft);
        if (!icon.isNull()) return icon;
    }
    return QProxyStyle::standardIcon(which, option, widget);
}

QIcon CFrameStyle::QtExtensionIcon(StandardPixmap which, bool rightToLeft) const {
    const QString name = baseStyle()->name();
    // This comes before the cache lookup, so a theme set later wins over an icon already kept.
    if ((name != QLatin1String("fusion") && name != QLatin1String("windows")) ||
        !QIcon::themeName().isEmpty())
        return {};
    const bool vertical = which == SP_ToolBarVerticalExtensionButton;
    // A vertical button takes slot 2 whatever the direction; the reference lets the last step fill
    // the slot.
    QIcon& icon = m_icons[vertical ? 2 : rightToLeft ? 1 : 0];
    if (!icon.isNull()) return icon;
    const QLatin1String stem = vertical      ? QLatin1String("v")
                               : rightToLeft ? QLatin1String("h-rtl")
                                             : QLatin1String("h");
    static constexpr int kHorizontalSizes[] = {8, 16, 32};
    static constexpr int kVerticalSizes[] = {5, 10, 20};
    QIcon made;
    for (const int size : vertical ? kVerticalSizes : kHorizontalSizes) {
        // A horizontal right-to-left button at size 16 reads toolbar-ext-h-rtl-16.png.
        QImageReader reader(
            QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-%1-%2.png")
                .arg(stem)
                .arg(size),
            "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        // One unreadable size drops the whole icon; the slot stays null, so the next request tries
        // again.
        if (image.isNull()) return {};
        made.addPixmap(QPixmap::fromImage(image));
    }
    icon = made;
    return icon;
}

}  // namespace tavrik
