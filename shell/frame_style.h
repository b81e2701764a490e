// The style the frame's programs draw with: the application's own, passed through, but for
// the overflow buttons of menu bars and toolbars. Every menu bar and toolbar asks for that
// button's icon when it is made, long before the button is ever shown, and Qt's own styles
// answer with PNG files that a reader left to find their format opens only after it has
// loaded every image format plugin there is to ask each of them first. Read as the PNG files
// they are, the same icons come without any plugin.
#pragma once

#include <QIcon>
#include <QProxyStyle>

namespace tavrik {

class CFrameStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Takes over `base`; it keeps answering everything else.
    explicit CFrameStyle(QStyle* base);

    // Makes the application's style (whatever it is) the base of a frame style, once: a second
    // call leaves the frame style in place. Call it before the first widget is made.
    static void Install();

    // The name of the style whose standard icons these are, as its "standardIconsOf"
    // property tells it to whoever reads Qt's pictures in place of asking the style.
    static constexpr const char* kStandardIconsOf = "standardIconsOf";

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

private:
    // The icon Qt's own styles give, read from their pictures; null when the base style is
    // not one of Qt's, a theme answers for it, or a picture does not read.
    QIcon QtExtensionIcon(StandardPixmap which, bool rightToLeft) const;

    mutable QIcon m_icons[3];  // horizontal, horizontal right to left, vertical
};

}  // namespace tavrik
