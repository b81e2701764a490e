/*
 * Collects item pointers and, on each layout pass, stretches the remembered extent to the farthest
 * right and bottom edges, then gives it to the view as its scroll size.
 */
#include "tavrik/views/dummy_layout.h"

#include "tavrik/views/application_view_layout.h"
#include "tavrik/views/layout_item.h"

#include <algorithm>

namespace tavrik {

void CDummyLayout::AddItem(ILayoutItem* item) {
    if (item) m_items.push_back(item);
}

void CDummyLayout::SetView(IApplicationViewLayout* view) {
    m_view = view;
}

void CDummyLayout::DoLayout() {
    for (ILayoutItem* item : m_items) {
        const QSize size = item->GetSize();
        const QPoint position = item->GetPosition();
        // An item at x 100 that is 50 wide needs 150.
        m_extent.setWidth(std::max(m_extent.width(), position.x() + size.width()));
        m_extent.setHeight(std::max(m_extent.height(), position.y() + size.height()));
    }
    if (m_view) m_view->SetScrollSize(m_extent.width(), m_extent.height());
}

}  // namespace tavrik
