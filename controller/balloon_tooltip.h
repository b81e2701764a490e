// Balloon tooltips. Qt draws every tooltip as a plain rectangle; a view whose tooltip style is
// the balloon shows the tooltips of the widgets inside its panel in a window of its own
// instead: a framed box with rounded corners and a tail that points at the mouse, in the
// tooltip's colours and font. It shows on the same request as Qt's tooltip would (the
// tooltip event), and goes as Qt's does: when the mouse leaves the widget, a key or a mouse
// button is pressed, the widget goes or the time a tooltip of its length stays is up.
// UI thread only.
#pragma once

#include "tavrik/common/private_export.h"

class QWidget;

namespace tavrik {

// Tooltips inside `panel` (any depth) show as balloons while `balloon` holds, as Qt's plain
// tooltips otherwise.
TAVRIK_UI_PRIVATE_EXPORT void SetBalloonToolTips(QWidget* panel, bool balloon);
bool HasBalloonToolTips(const QWidget* panel);

// The balloon on screen, null when none shows (read back by the tests).
QWidget* ShownBalloonToolTip();
void HideBalloonToolTip();

}  // namespace tavrik
