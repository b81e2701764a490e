#include "fuzz/layout_fuzz_input.h"

#include "tavrik/common/string_utils.h"
#include "tavrik/common/xml.h"
#include "tavrik/controller/fdt_splitter_window.h"
#include "tavrik/controller/navigation_area_impl.h"
#include "tavrik/controller/text_provider.h"
#include "tavrik/controller/ui_controller.h"
#include "tavrik/views/application_view.h"
#include "tavrik/views/deferred_view.h"
#include "tavrik/views/layout_description_checker.h"
#include "tavrik/views/layout_description_error.h"

#include <QApplication>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

namespace tavrik {

namespace {

// The view ids the description could register: every viewId attribute, whatever its element.
std::set<int> CandidateViewIds(const QString& layout) {
    std::set<int> ids;
    const XmlDocumentPtr document = LoadXmlDocument(layout);
    if (!document) return ids;
    for (const XmlNode& attribute : document->SelectNodes(QStringLiteral("//@viewId")))
        ids.insert(static_cast<int>(ParseLenientUnsigned(attribute.Text())));
    ids.insert(0);
    return ids;
}

// The lines of the elements that `starts` picks and of everything below them.
template <class TPredicate>
std::set<int> LinesWithin(const XmlDocument& document, TPredicate starts) {
    std::set<int> lines;
    struct Pending {
        XmlNode node;
        bool within;
    };
    std::vector<Pending> pending{{document.DocumentElement(), false}};
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        const bool within = next.within || starts(next.node);
        if (within) lines.insert(next.node.Line());
        const std::vector<XmlNode> children = next.node.ChildElements();
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back({*child, within});
    }
    return lines;
}

// The checker (`tavrik-preview --check`) tells an error exactly when the load stops, and
// within the element it stops at (the load names the control, the checker the child
// element that holds the value). An image control whose picture does not load is dropped
// before the rest of its description is read; the checker knows that only where it is told
// the folder its pictures lie in (it is not told here), so an image control's errors need
// not stop the load.
std::string CompareWithChecker(const QString& layout, std::optional<int> stopLine) {
    const XmlDocumentPtr document = LoadXmlDocument(layout);
    if (!document) return {};
    using Finding = CLayoutDescriptionChecker::Finding;
    CLayoutDescriptionChecker checker;
    const std::vector<Finding> findings = checker.CheckLayout(layout);
    const auto errorWithin = [&findings](const std::set<int>& lines) {
        return std::any_of(findings.begin(), findings.end(), [&lines](const Finding& finding) {
            return finding.severity == CLayoutDescriptionChecker::Severity::Error &&
                   lines.count(finding.line) > 0;
        });
    };
    if (stopLine) {
        std::set<int> lines =
            LinesWithin(*document, [&](const XmlNode& node) { return node.Line() == *stopLine; });
        lines.insert(*stopLine);
        if (!errorWithin(lines))
            return "the load stops at an element where the checker tells no error";
        return {};
    }
    const std::set<int> images = LinesWithin(*document, [](const XmlNode& node) {
        return node.Name() == QLatin1String("FdtImageControl");
    });
    const bool errorOutsideImages =
        std::any_of(findings.begin(), findings.end(), [&images](const Finding& finding) {
            return finding.severity == CLayoutDescriptionChecker::Severity::Error &&
                   images.count(finding.line) == 0;
        });
    if (errorOutsideImages) return "the checker tells an error but the load does not stop";
    return {};
}

}  // namespace

LayoutFuzzTexts SplitLayoutFuzzInput(const std::uint8_t* data, std::size_t size) {
    const auto* begin = reinterpret_cast<const char*>(data);
    const auto* end = begin + size;
    const char* separator = std::find(begin, end, '\0');
    LayoutFuzzTexts texts;
    texts.layout = QString::fromUtf8(begin, separator - begin);
    if (separator != end) texts.controlData = QString::fromUtf8(separator + 1, end - separator - 1);
    return texts;
}

std::string RunLayoutFuzzInput(const std::uint8_t* data, std::size_t size) {
    const LayoutFuzzTexts input = SplitLayoutFuzzInput(data, size);
    const QString& layout = input.layout;
    const QString& controlData = input.controlData;

    QWidget window;
    window.resize(640, 480);
    CTextProvider texts;
    CFdtSplitterWindow splitter;
    splitter.Create(&window);
    CNavigationArea navigation;
    navigation.Create(splitter.GetWindow());
    CUIController controller;
    navigation.SetController(&controller);
    controller.SetSplitter(&splitter);
    controller.SetNavigationArea(&navigation);
    controller.SetTextResource(&texts);

    std::string finding;
    std::optional<int> stopLine;
    try {
        controller.LoadLayoutDescription(layout);
    } catch (const CLayoutDescriptionError& error) {
        // The format's own errors (a bad boolean, a strict integer that does not convert).
        stopLine = error.Line();
    } catch (const std::exception&) {
    }
    finding = CompareWithChecker(layout, stopLine);
    // Loading twice replaces every view by id instead of adding a second one.
    try {
        controller.LoadLayoutDescription(layout);
    } catch (const std::exception&) {
    }

    for (const int id : CandidateViewIds(layout)) {
        IApplicationView* view = controller.GetView(id);
        if (!view) continue;
        if (view->GetViewId() != id) finding = "a view is registered under another id than its own";
        controller.ActivateView(id);
        view = controller.GetView(id);
        if (!view) continue;
        try {
            view->SetViewData(controlData);
        } catch (const std::exception&) {
            // Control data with a bad boolean or number ends that control's update.
        }
        const XmlDocumentPtr list = LoadXmlDocument(view->GetControlList());
        if (!list || !list->SelectSingleNode(QStringLiteral("/ListOfControls")))
            finding = "a control list is not a ListOfControls document";
        view->OnUserLevelChanged();
        view->UpdateIndicatorState();
    }
    // The tab pages never picked make their controls too; one the checker passed must build.
    BuildDeferredViewsWithin(splitter.GetWindow());
    if (!stopLine && finding.empty() && controller.GetLayoutProblemPage())
        finding = "a view built when first shown stopped at a control the checker passed";
    QApplication::processEvents();
    controller.Shutdown();
    return finding;
}

}  // namespace tavrik
