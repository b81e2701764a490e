/*
 * Builds the library's one module on first use and gives it its two factories.
 */
#include "export/tavrik_module.h"

#include "export/edit_model.h"
#include "export/ui_ctrl.h"

#include <memory>

namespace tavrik {

namespace {

std::unique_ptr<IUIEditModel> CreateExportEditModel() {
    return std::make_unique<CEditModel>();
}

}  // namespace

// Takes only the address of TavrikModule: calling it here would re-enter the initialization of its
// static.
CTavrikModule::CTavrikModule()
    : CComponentModule(kUICtrlIdentity, &CreateExportEditModel,
                       reinterpret_cast<const void*>(&TavrikModule)) {
    SetControlFactory(&CUICtrl::Create);
}

}  // namespace tavrik

tavrik::CTavrikModule& TavrikModule() {
    static tavrik::CTavrikModule module;
    return module;
}

TAVRIK_COMPONENT_ENTRY_POINTS(TavrikModule);
