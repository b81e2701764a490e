// The widgets of the hosted control as JSON, for scripts and tests to look at what a person
// would see: for every widget its name, class, text, state, place and tooltip, the entries
// of lists, whether a text field is read-only, the icon an indicator shows and, inside an
// application view, the place in the view's own coordinates. tavrik-frame and
// tavrik-preview write the same dump.
#pragma once

#include <QJsonObject>

class QWidget;

namespace tavrik {

class CFrameWidgetDump {
public:
    // {"control": {"class", "geometry", "frameGeometry"}, "focus": NAME, "widgets": [...]};
    // each widget's geometry is relative to `control`, the control's geometry relative to
    // the frame's window. Widgets of other windows (an opened drop-down list) are left out.
    // A widget inside a view panel (named "view<ID>") adds "inView": its rectangle in the
    // client coordinates of the nearest such panel, taken at the panel's scroll origin.
    static QJsonObject Dump(QWidget* control);
};

}  // namespace tavrik
