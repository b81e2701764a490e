/*
 * Names the panel after its view id, whether the id is set before or after the window exists.
 */
#include "tavrik/views/generic_application_view.h"

#include "tavrik/views/view_object_names.h"

namespace tavrik {

void CGenericApplicationView::SetViewId(int viewId) {
    CApplicationViewBase::SetViewId(viewId);
    if (QWidget* window = GetWindow()) window->setObjectName(ViewObjectName(viewId));
}

void CGenericApplicationView::OnInitDialog() {
    GetWindow()->setObjectName(ViewObjectName(GetViewId()));
}

}  // namespace tavrik
