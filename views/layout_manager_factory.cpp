/*
 * Finds the row of a fixed table whose name equals the requested one, has its creator build the
 * manager and ties the manager to the view before handing it to the caller. A new kind of manager
 * takes one more row.
 */
#include "tavrik/views/layout_manager_factory.h"

#include "tavrik/views/double_column_layout.h"
#include "tavrik/views/dummy_layout.h"
#include "tavrik/views/layout_description_format.h"
#include "tavrik/views/single_column_layout.h"

namespace tavrik {

namespace {

using Creator = std::unique_ptr<ILayoutManager> (*)(bool verticalDivider);

struct ManagerType {
    const QString& name;
    // A plain function pointer: the lambdas below convert to it because they capture nothing, so
    // the divider flag must come in as an argument, which rows without a divider ignore.
    Creator create;
};

const ManagerType kManagerTypes[] = {
    {layout_format::kSingleColumnLayout,
     [](bool) -> std::unique_ptr<ILayoutManager> {
         return std::make_unique<CSingleColumnLayout>();
     }},
    {layout_format::kDummyLayout,
     [](bool) -> std::unique_ptr<ILayoutManager> { return std::make_unique<CDummyLayout>(); }},
    {layout_format::kDoubleColumnLayout,
     [](bool verticalDivider) -> std::unique_ptr<ILayoutManager> {
         auto manager = std::make_unique<CDoubleColumnLayout>();
         manager->SetVerticalDivider(verticalDivider);
         return manager;
     }},
};

}  // namespace

CLayoutManagerFactory& CLayoutManagerFactory::Instance() {
    static CLayoutManagerFactory factory;
    return factory;
}

std::unique_ptr<ILayoutManager> CLayoutManagerFactory::CreateLayoutManager(
    const QString& name, IApplicationViewLayout* view, bool verticalDivider) const {
    // The first match ends the search.
    for (const ManagerType& type : kManagerTypes) {
        if (type.name != name) continue;
        std::unique_ptr<ILayoutManager> manager = type.create(verticalDivider);
        manager->SetView(view);
        return manager;
    }
    return nullptr;
}

}  // namespace tavrik
