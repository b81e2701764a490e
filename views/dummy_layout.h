// Leaves every item where the control factory put it and only makes the scrollable area
// large enough for all of them. The extent only grows, from one layout to the next.
#pragma once

#include "tavrik/views/layout_manager.h"

#include <QSize>

#include <vector>

namespace tavrik {

class CDummyLayout : public ILayoutManager {
public:
    void AddItem(ILayoutItem* item) override;
    void DoLayout() override;
    void SetView(IApplicationViewLayout* view) override;

private:
    std::vector<ILayoutItem*> m_items;
    QSize m_extent{0, 0};
    IApplicationViewLayout* m_view = nullptr;
};

}  // namespace tavrik
