#include "controls/control_factory.h"

#include "common/xml.h"
#include "controls/fdt_control.h"
#include "model/custom_control_factory.h"

namespace tavrik {

namespace {

constexpr int kFirstAutomaticControlId = 20000;

}  // namespace

CFdtControlFactory& CFdtControlFactory::Instance() {
    static CFdtControlFactory factory;
    return factory;
}

int CFdtControlFactory::NextAutomaticControlId() {
    static int next = kFirstAutomaticControlId;
    return next++;
}

std::unique_ptr<IFdtControl> CFdtControlFactory::CreateControl(
    const XmlNode& description, IApplicationView* parentView, IUIController* controller,
    ICustomControlFactory* customFactory) {
    if (!description || !description.IsElement()) return nullptr;
    // No built-in type yet: every name is the custom factory's.
    if (!customFactory) return nullptr;
    return customFactory->CreateControl(description, parentView, controller);
}

}  // namespace tavrik
