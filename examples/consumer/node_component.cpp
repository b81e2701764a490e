// The component: the node settings edit model under an identity of its own. This one line
// gives the library its class factory and the four entry points a frame looks up.
#include "node_edit_model.h"

// [guide:declaration]
TAVRIK_COMPONENT(NodeSettingsComponent, CNodeEditModel,
                 {.progId = "Acme.NodeSettings",
                  .clsid = "{3E9A61C4-7B25-4D8E-A0F3-C61D2B84E957}"});
// [/guide]
