// Stacks the items in rows flush left: consecutive items of one non-zero group share a row,
// every other item gets a row of its own.
#pragma once

#include "tavrik/views/layout_manager.h"

#include <vector>

namespace tavrik {

class CSingleColumnLayout : public ILayoutManager {
public:
    static constexpr int kMargin = 8;
    static constexpr int kGap = 8;

    void AddItem(ILayoutItem* item) override;
    void DoLayout() override;
    void SetView(IApplicationViewLayout* view) override;

private:
    std::vector<ILayoutItem*> m_items;
    IApplicationViewLayout* m_view = nullptr;
};

}  // namespace tavrik
