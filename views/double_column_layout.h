// Two columns: the right one starts 40 pixels after the widest item of the left one. An item
// that starts a new row continues both columns below the lower one. The optional divider is
// an etched vertical line between the columns, a child window of the view.
#pragma once

#include "tavrik/views/layout_manager.h"

#include <QFrame>
#include <QPointer>

#include <vector>

namespace tavrik {

class CDoubleColumnLayout : public ILayoutManager {
public:
    static constexpr int kMargin = 8;
    static constexpr int kGap = 8;
    static constexpr int kColumnOffset = 40;
    static constexpr int kDividerOffset = 24;

    void AddItem(ILayoutItem* item) override;
    void DoLayout() override;
    void SetView(IApplicationViewLayout* view) override;
    void SetVerticalDivider(bool divider);
    bool HasVerticalDivider() const;

    // The divider line once a layout drew it; null before and once the view's window is gone.
    QFrame* GetDividerWindow() const { return m_divider; }

private:
    void PlaceDivider(int x, int top, int bottom);

    IApplicationViewLayout* m_view = nullptr;
    std::vector<ILayoutItem*> m_items;
    QPointer<QFrame> m_divider;
    bool m_hasDivider = false;
};

}  // namespace tavrik
