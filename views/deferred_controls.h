// The controls of a view made when it is first shown. The layout description's element of the
// view is kept as text (only its own part, not the whole description) with its line there;
// building reads it again and makes each control as the parser would have, under the label
// column width that was in force where the view stood in the description.
#pragma once

#include "tavrik/common/xml.h"
#include "tavrik/controls/control_factory.h"
#include "tavrik/controls/fdt_control.h"
#include "tavrik/controls/label_column.h"
#include "tavrik/model/ui_controller.h"
#include "tavrik/views/layout_description_error.h"
#include "tavrik/views/layout_manager.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>

namespace tavrik {

struct DeferredControls {
    QString element;  // the view's element as XML text
    int firstLine = 0;  // the element's line in the description
    int labelColumnWidth = 0;
    IUIController* controller = nullptr;  // not owned; may be null
};

// The text and line of `element` for a later build.
DeferredControls KeepDeferredControls(const XmlNode& element, int labelColumnWidth,
                                      IUIController* controller);

// A control that cannot be made stops the build there, the controls made before it stay, and
// the problem is told as the controller tells a load that stopped (its line in the description).
void ReportDeferredControlProblem(const DeferredControls& kept, int lineInElement,
                                  const QString& reason);

// What the view runs when it is first shown: makes its controls, then lays them out.
template <class TView>
std::function<void()> DeferredControlBuild(TView& view, DeferredControls kept) {
    return [&view, kept = std::move(kept)] {
        const XmlDocumentPtr document = LoadXmlDocument(kept.element);
        if (!document) return;
        const CLabelColumnScope labelColumn(kept.labelColumnWidth);
        CFdtControlFactory& factory = CFdtControlFactory::Instance();
        ICustomControlFactory* customFactory =
            kept.controller ? kept.controller->GetCustomControlFactory() : nullptr;
        const XmlNode element = document->DocumentElement();
        int line = element.Line();
        try {
            for (const XmlNode& node : element.Children()) {
                if (!node.IsElement()) continue;
                line = node.Line();
                std::unique_ptr<IFdtControl> control =
                    factory.CreateControl(node, &view, kept.controller, customFactory);
                if (!control) continue;
                control->SetViewId(view.GetViewId());
                if (const std::unique_ptr<IFdtControl> refused = view.AddControl(std::move(control)))
                    refused->Destroy();
            }
            line = element.Line();
            if (ILayoutManager* manager = view.GetLayoutManager()) manager->DoLayout();
        } catch (const CLayoutDescriptionError& error) {
            ReportDeferredControlProblem(kept, error.Line() > 0 ? error.Line() : line,
                                         QString::fromUtf8(error.what()));
        } catch (const std::exception& error) {
            ReportDeferredControlProblem(kept, line, QString::fromUtf8(error.what()));
        }
    };
}

}  // namespace tavrik
