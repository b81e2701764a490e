// The widgets of the hosted control as JSON, for scripts and tests to look at what a person
// would see: for every widget its name, class, text, state, place and tooltip, and the
// entries of lists.
#pragma once

#include <QJsonObject>

class QWidget;

namespace tavrik {

class CFrameWidgetDump {
public:
    // {"control": {"class", "geometry", "frameGeometry"}, "focus": NAME, "widgets": [...]};
    // each widget's geometry is relative to `control`, the control's geometry relative to
    // the frame's window. Widgets of other windows (an opened drop-down list) are left out.
    static QJsonObject Dump(QWidget* control);
};

}  // namespace tavrik
