// The side of a view that its layout manager talks to. The object behind it is also the
// view's IApplicationView (a dynamic_cast reaches it), whose GetWindow is the panel the
// items live in and the parent for any window a manager adds (the column divider).
#pragma once

#include "tavrik/common/private_export.h"
#include "tavrik/views/layout_manager.h"

#include <memory>

namespace tavrik {

class TAVRIK_UI_PRIVATE_EXPORT IApplicationViewLayout {
public:
    virtual ~IApplicationViewLayout() = default;
    // Null when the view has none.
    virtual ILayoutManager* GetLayoutManager() = 0;
    // The view owns the manager from here on; a previous one is deleted.
    virtual void SetLayoutManager(std::unique_ptr<ILayoutManager> manager) = 0;
    // Scrolls back to the origin, then makes the scrollable area width x height pixels.
    virtual void SetScrollSize(int width, int height) = 0;
};

}  // namespace tavrik
