#include "tavrik/views/single_column_layout.h"

#include "tavrik/views/application_view_layout.h"
#include "tavrik/views/layout_item.h"

#include <algorithm>

namespace tavrik {

void CSingleColumnLayout::AddItem(ILayoutItem* item) {
    if (item) m_items.push_back(item);
}

void CSingleColumnLayout::SetView(IApplicationViewLayout* view) {
    m_view = view;
}

void CSingleColumnLayout::DoLayout() {
    int extentWidth = kMargin;
    int extentHeight = kMargin;
    // The row before the first one ends at 0, so the first row starts at the margin.
    int rowY = 0;
    int rowHeight = 0;
    int currentGroup = 0;
    bool inGroup = false;
    int previousRight = 0;
    for (ILayoutItem* item : m_items) {
        const QSize size = item->GetSize();
        const int group = item->GetGroupType();
        int x = kMargin;
        if (group != 0 && group == currentGroup && inGroup) {
            x = previousRight + kGap;
            rowHeight = std::max(rowHeight, size.height());
        } else {
            rowY = rowY + rowHeight + kGap;
            rowHeight = size.height();
            currentGroup = group != 0 ? group : currentGroup;
            inGroup = group != 0;
        }
        item->SetPosition(x, rowY);
        // The next item of the row follows where this one really landed.
        previousRight = item->GetPosition().x() + size.width();
        extentWidth = std::max(extentWidth, x + size.width());
        extentHeight = std::max(extentHeight, rowY + size.height());
    }
    if (m_view) m_view->SetScrollSize(extentWidth, extentHeight);
}

}  // namespace tavrik
