// The parameter component: its edit model under the identity frames create it by.
#include "parameters_edit_model.h"

TAVRIK_COMPONENT(ParametersComponent, tavrik::parameters::CParametersEditModel,
                 {.progId = "Tavrik.ParametersCtrl",
                  .clsid = "{45B54AD3-C6B5-42AC-9E6A-8677393B3729}"});
