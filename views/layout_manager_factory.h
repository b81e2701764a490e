// Makes the layout manager a layout description names for a view; one factory for the
// process. A name that is none of the known ones gives no manager.
#pragma once

#include <QString>

#include <memory>

namespace tavrik {

class IApplicationViewLayout;
class ILayoutManager;

class CLayoutManagerFactory {
public:
    static CLayoutManagerFactory& Instance();

    // A new manager set up for the view (and, for the double column, the divider flag);
    // null for an unknown name (exact, case-sensitive).
    std::unique_ptr<ILayoutManager> CreateLayoutManager(const QString& name,
                                                        IApplicationViewLayout* view,
                                                        bool verticalDivider) const;

private:
    CLayoutManagerFactory() = default;
};

}  // namespace tavrik
