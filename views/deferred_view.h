// A view whose controls are made when it is first shown: a navigation entry whose view is
// never opened, or a tab page never selected, costs its empty panel and nothing more. Until
// then the view keeps the control data it is given and applies them, in the order given,
// once its controls exist; its indicator stays neutral (0), since only the controls know
// what state their data give. Whatever asks for a control (GetControl, the control list)
// builds the view first, so that it is found as if it had been there all along.
#pragma once

#include "tavrik/common/private_export.h"

class QWidget;

namespace tavrik {

class TAVRIK_UI_PRIVATE_EXPORT IDeferredView {
public:
    virtual ~IDeferredView() = default;
    // Whether the controls exist (a view with nothing deferred is built from the start).
    virtual bool IsBuilt() const = 0;
    // Makes the controls, lays them out and applies the data kept for them; nothing when
    // they exist already.
    virtual void EnsureBuilt() = 0;
};

// Builds every view or page not built yet whose panel lies inside `ancestor` (or is it), as
// the scripts and widget dumps that read controls of views not shown need.
TAVRIK_UI_PRIVATE_EXPORT void BuildDeferredViewsWithin(const QWidget* ancestor);

// Builds `view` when it defers its controls; a null or built view is left alone.
template <class TView>
void EnsureViewBuilt(TView* view) {
    if (auto* deferred = dynamic_cast<IDeferredView*>(view)) deferred->EnsureBuilt();
}

}  // namespace tavrik
