// The module of libTavrik.so: the library's component module under the UICtrl identity,
// whose class factory makes CUICtrl objects with the export edit model. It defines the
// library's four entry points.
#pragma once

#include "tavrik/host/component_module.h"

namespace tavrik {

class CTavrikModule final : public CComponentModule {
public:
    CTavrikModule();
};

}  // namespace tavrik

// The module of libTavrik.so (for the tests that link it).
TAVRIK_COMPONENT_LOCAL_EXPORT tavrik::CTavrikModule& TavrikModule();
