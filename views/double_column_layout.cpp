/*
 * Stacks the items of a view into a left and a right column, each with its own running y, and
 * hands the view the extent they reach as its scroll size. AddItem and SetView only store
 * pointers, and DoLayout computes everything afresh from the sizes the items report at that
 * moment. The divider is placed last, because its height comes from where the two columns end.
 */
#include "tavrik/views/double_column_layout.h"

#include "tavrik/controller/accessible_roles.h"
#include "tavrik/views/application_view.h"
#include "tavrik/views/application_view_layout.h"
#include "tavrik/views/layout_item.h"

#include <QFrame>

#include <algorithm>

namespace tavrik {

void CDoubleColumnLayout::AddItem(ILayoutItem* item) {
    if (item) m_items.push_back(item);
}

void CDoubleColumnLayout::SetView(IApplicationViewLayout* view) {
    m_view = view;
}

void CDoubleColumnLayout::SetVerticalDivider(bool divider) {
    m_hasDivider = divider;
}

bool CDoubleColumnLayout::HasVerticalDivider() const {
    return m_hasDivider;
}

void CDoubleColumnLayout::DoLayout() {
    // The right column depends on the widest left item, so this pass precedes any placing. A
    // widest item of 100 px spans 8 to 108, puts the divider at 124 and the right column at 140.
    int leftWidth = 0;
    for (ILayoutItem* item : m_items)
        if (item->GetColumn() == 0) leftWidth = std::max(leftWidth, item->GetSize().width());
    const int rightX = leftWidth + kColumnOffset;

    int extentWidth = kMargin;
    int extentHeight = kMargin;
    int leftY = kMargin;
    int rightY = kMargin;
    for (ILayoutItem* item : m_items) {
        const QSize size = item->GetSize();
        // Done before the item is placed: with leftY at 40 and rightY at 72, both columns go on at
        // 72.
        if (item->GetNewRow()) leftY = rightY = std::max(leftY, rightY);
        const int x = item->GetColumn() == 0 ? kMargin : rightX;
        if (item->GetColumn() == 0) {
            item->SetPosition(kMargin, leftY);
            leftY += size.height() + kGap;
        } else {
            item->SetPosition(rightX, rightY);
            rightY += size.height() + kGap;
        }
        // Where the item ends, in the column it stands in: an item of the left column measured
        // as if it stood in the right one would make the view scroll over nothing.
        extentWidth = std::max(extentWidth, x + size.width());
        extentHeight = std::max(extentHeight, std::max(leftY, rightY));
    }
    if (m_hasDivider) PlaceDivider(leftWidth + kDividerOffset, kMargin, std::max(leftY, rightY));
    if (m_view) m_view->SetScrollSize(extentWidth, extentHeight);
}

void CDoubleColumnLayout::PlaceDivider(int x, int top, int bottom) {
    // A cast across to the interface that knows the window; a null m_view gives null here too and
    // ends the call.
    auto* view = dynamic_cast<IApplicationView*>(m_view);
    QWidget* window = view ? view->GetWindow() : nullptr;
    if (!window) return;
    if (!m_divider) {
        // A separator to a screen reader, not a frame of its own.
        InstallAccessibleRoles();
        // The window owns the line; when it goes, the QPointer turns null and a later layout makes
        // a new one.
        m_divider = new QFrame(window);
        m_divider->setObjectName(QStringLiteral("verticalDivider"));
        m_divider->setFrameShape(QFrame::VLine);
        m_divider->setFrameShadow(QFrame::Sunken);
        m_divider->setLineWidth(1);
    }
    m_divider->setGeometry(x, top, 1, std::max(0, bottom - top));
    m_divider->show();
}

}  // namespace tavrik
