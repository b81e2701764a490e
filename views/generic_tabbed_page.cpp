/*
 * Keeps the page panel's object name in step with its view id, whichever of window and id comes
 * first.
 */
#include "tavrik/views/generic_tabbed_page.h"

#include "tavrik/views/view_object_names.h"

namespace tavrik {

void CGenericTabbedPage::SetViewId(int viewId) {
    CApplicationViewBase::SetViewId(viewId);
    if (QWidget* window = GetWindow()) window->setObjectName(ViewObjectName(viewId));
}

void CGenericTabbedPage::OnInitDialog() {
    GetWindow()->setObjectName(ViewObjectName(GetViewId()));
}

}  // namespace tavrik
