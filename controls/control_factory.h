// Turns a control description element of a layout description into a live control. One
// process-wide instance; the type is picked from a table of creators kept in type order.
#pragma once

#include <memory>

namespace tavrik {

class IApplicationView;
class ICustomControlFactory;
class IFdtControl;
class IUIController;
class XmlNode;

class CFdtControlFactory {
public:
    static CFdtControlFactory& Instance();

    // A new control, created and set up from the description in its type's order of steps;
    // null for a null node, a node that is not an element and a name no creator knows (then
    // the custom factory, when there is one, is asked). A strict-integer attribute that does
    // not convert raises its conversion error (std::invalid_argument or std::runtime_error)
    // and no control is returned. The caller owns the result.
    std::unique_ptr<IFdtControl> CreateControl(const XmlNode& description,
                                               IApplicationView* parentView,
                                               IUIController* controller,
                                               ICustomControlFactory* customFactory);

    // The next automatic control id: 20000 first, one more for every control that takes one;
    // never reset.
    static int NextAutomaticControlId();
};

}  // namespace tavrik
