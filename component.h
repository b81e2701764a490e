// Everything a component is written against, in one include: the declaration that makes a
// library a component, the edit model base with the controller, views and frame areas it
// drives, the UI events it handles, the DTM's interfaces, and what a control or validator of
// the component's own is built from.
//
//   #include <tavrik/component.h>
//
//   class CNodeEditModel : public tavrik::CEditModelBase { ... };
//   TAVRIK_COMPONENT(NodeComponent, CNodeEditModel, {.progId = "Acme.NodeUI", .clsid = "{...}"});
#pragma once

#include "tavrik/common/com.h"
#include "tavrik/common/dtm_interfaces.h"
#include "tavrik/common/module_path.h"
#include "tavrik/common/regular_file.h"
#include "tavrik/common/variant.h"
#include "tavrik/common/xml.h"
#include "tavrik/controller/action_area.h"
#include "tavrik/controller/identification_area.h"
#include "tavrik/controller/navigation_area.h"
#include "tavrik/controller/status_area.h"
#include "tavrik/controller/text_resource.h"
#include "tavrik/controller/toolbar_area.h"
#include "tavrik/controls/fdt_control.h"
#include "tavrik/controls/fdt_control_base.h"
#include "tavrik/host/component_identity.h"
#include "tavrik/host/component_module.h"
#include "tavrik/model/action_event.h"
#include "tavrik/model/bit_enum_set_event.h"
#include "tavrik/model/choice.h"
#include "tavrik/model/combo_box_set_event.h"
#include "tavrik/model/control_data_writer.h"
#include "tavrik/model/custom_control_factory.h"
#include "tavrik/model/custom_validator_factory.h"
#include "tavrik/model/edit_model_base.h"
#include "tavrik/model/indicator_state.h"
#include "tavrik/model/internal_update_ui.h"
#include "tavrik/model/option_set_event.h"
#include "tavrik/model/text_data_set_event.h"
#include "tavrik/model/ui_controller.h"
#include "tavrik/model/ui_edit_model.h"
#include "tavrik/model/ui_event_base.h"
#include "tavrik/model/ui_event_callback.h"
#include "tavrik/model/validator.h"
#include "tavrik/model/view_activated_event.h"
#include "tavrik/model/view_request_event.h"
#include "tavrik/views/application_view.h"
#include "tavrik/views/layout_description_error.h"
#include "tavrik/views/layout_item.h"
