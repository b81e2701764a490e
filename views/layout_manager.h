// Places the controls of one view and tells the view how large its scrollable area must
// be. Items are not owned (the view owns its controls) and keep the order they were added.
#pragma once

#include "tavrik/common/private_export.h"

namespace tavrik {

class IApplicationViewLayout;
class ILayoutItem;

class TAVRIK_UI_PRIVATE_EXPORT ILayoutManager {
public:
    virtual ~ILayoutManager() = default;
    // A null item is ignored.
    virtual void AddItem(ILayoutItem* item) = 0;
    // Places the items, then calls the view's SetScrollSize.
    virtual void DoLayout() = 0;
    virtual void SetView(IApplicationViewLayout* view) = 0;
};

}  // namespace tavrik
