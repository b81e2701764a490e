// A tabbed container built from a TabbedContainer element of a layout description: an empty
// panel (template 112) holding the tab strip, one GenericView page per tab.
#pragma once

#include "tavrik/views/tabbed_application_view_base.h"

namespace tavrik {

class CGenericTabbedApplicationView : public CTabbedApplicationViewBase {
public:
    static constexpr int kPanelTemplateId = 112;

    CGenericTabbedApplicationView() : CTabbedApplicationViewBase(kPanelTemplateId) {}
};

}  // namespace tavrik
