// The export component: the export edit model under the UICtrl identity.
#include "export/ui_ctrl.h"

#include "export/edit_model.h"
#include "tavrik/host/component_module.h"

TAVRIK_COMPONENT(TavrikUICtrlModule, tavrik::CEditModel, tavrik::kUICtrlIdentity);
