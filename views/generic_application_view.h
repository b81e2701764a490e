// A plain view built from a GenericView element of a layout description: an empty panel
// (template 106) that the parser fills with controls and a layout manager.
#pragma once

#include "tavrik/views/application_view_base.h"

namespace tavrik {

class CGenericApplicationView : public CApplicationViewBase<CGenericApplicationView, 106> {
public:
    // Also names the panel "view<VIEWID>".
    virtual void SetViewId(int viewId);

protected:
    void OnInitDialog() override;
};

}  // namespace tavrik
