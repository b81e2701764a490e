// One page of a tabbed container, built from a GenericView element inside a TabbedContainer:
// the same kind of view as a plain one on its own panel template (111). The container owns
// its pages; they are never registered with the controller.
#pragma once

#include "tavrik/views/application_view_base.h"

namespace tavrik {

class CGenericTabbedPage : public CApplicationViewBase<CGenericTabbedPage, 111> {
public:
    // Also names the panel "view<VIEWID>".
    virtual void SetViewId(int viewId);

protected:
    void OnInitDialog() override;
};

}  // namespace tavrik
