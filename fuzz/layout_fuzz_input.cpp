#include "fuzz/layout_fuzz_input.h"

#include "common/string_utils.h"
#include "common/xml.h"
#include "controller/fdt_splitter_window.h"
#include "controller/navigation_area.h"
#include "controller/text_provider.h"
#include "controller/ui_controller.h"
#include "views/application_view.h"

#include <QApplication>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <set>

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

}  // namespace

std::string RunLayoutFuzzInput(const std::uint8_t* data, std::size_t size) {
    const auto* begin = reinterpret_cast<const char*>(data);
    const auto* end = begin + size;
    const char* separator = std::find(begin, end, '\0');
    const QString layout = QString::fromUtf8(begin, separator - begin);
    const QString controlData =
        separator == end ? QString() : QString::fromUtf8(separator + 1, end - separator - 1);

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
    try {
        controller.LoadLayoutDescription(layout);
    } catch (const std::exception&) {
        // The format's own errors (a bad boolean, a strict integer that does not convert).
    }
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
    QApplication::processEvents();
    controller.Shutdown();
    return finding;
}

}  // namespace tavrik
