#include "tavrik/views/layout_description_parser.h"

#include "tavrik/common/string_utils.h"
#include "tavrik/common/xml.h"
#include "tavrik/controller/navigation_area_impl.h"
#include "tavrik/controls/control_factory.h"
#include "tavrik/controls/fdt_control.h"
#include "tavrik/controls/label_column.h"
#include "tavrik/model/ui_controller.h"
#include "tavrik/views/deferred_controls.h"
#include "tavrik/views/layout_description_checker.h"
#include "tavrik/views/generic_application_view.h"
#include "tavrik/views/generic_tabbed_application_view.h"
#include "tavrik/views/generic_tabbed_page.h"
#include "tavrik/views/layout_description_error.h"
#include "tavrik/views/layout_description_format.h"
#include "tavrik/views/layout_manager_factory.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPointer>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavrik {

namespace {

namespace lf = layout_format;

// Runs one step of building `element`; an error it raises leaves with the element's line.
// An error that already names its element (from a page or a control) keeps its line.
template <class TStep>
decltype(auto) AtLineOf(const XmlNode& element, TStep&& step) {
    try {
        return step();
    } catch (const CLayoutDescriptionError&) {
        throw;
    } catch (const std::exception& error) {
        throw CLayoutDescriptionError(error.what(), element.Line());
    }
}

struct ViewSettings {
    quint32 viewId = 0;
    bool autoSizeLabels = false;
    QString layoutManager;
    bool verticalDivider = false;
    quint32 helpContextId = 0;
};

quint32 ReadUnsigned(const XmlNode& element, const QString& name) {
    return ParseLenientUnsigned(lf::AttributeOr(element, name, lf::kNumberDefault));
}

bool ReadAutoSizeLabels(const XmlNode& element) {
    return lf::ParseFlag(lf::AttributeOr(element, lf::kAutoSizeLables, lf::kFlagDefault));
}

ViewSettings ReadViewSettings(const XmlNode& element) {
    ViewSettings settings;
    settings.viewId = ReadUnsigned(element, lf::kViewId);
    settings.autoSizeLabels = ReadAutoSizeLabels(element);
    settings.layoutManager =
        lf::AttributeOr(element, lf::kLayoutManager, lf::kLayoutManagerDefault);
    settings.verticalDivider =
        lf::ParseNonZeroOrInvalid(lf::AttributeOr(element, lf::kVerticalDivider, lf::kFlagDefault));
    settings.helpContextId = ReadUnsigned(element, lf::kHelpContextId);
    return settings;
}

ViewSettings ReadContainerSettings(const XmlNode& element) {
    ViewSettings settings;
    settings.viewId = ReadUnsigned(element, lf::kViewId);
    settings.autoSizeLabels = ReadAutoSizeLabels(element);
    settings.helpContextId = ReadUnsigned(element, lf::kHelpContextId);
    return settings;
}

template <class TView>
void SetUpView(TView& view, const ViewSettings& settings, IUIController* controller,
               ITextResource* textResource) {
    view.SetViewId(static_cast<int>(settings.viewId));
    view.SetController(controller);
    view.SetHelpContextId(settings.helpContextId);
    view.SetTextResource(textResource);
    QWidget* window = view.GetWindow();
    if (!window) return;
    window->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    // A view waits hidden until it is shown (the controller's activation, a tab): a parent
    // shown later would otherwise show every view at once, one over the other.
    window->hide();
}

template <class TView>
void AttachLayoutManager(TView& view, const ViewSettings& settings) {
    view.SetLayoutManager(CLayoutManagerFactory::Instance().CreateLayoutManager(
        settings.layoutManager, &view, settings.verticalDivider));
}

// Gives a flag a value for a scope and the one it had back afterwards.
class FlagScope {
public:
    FlagScope(bool& flag, bool value) : m_flag(flag), m_before(flag) { m_flag = value; }
    ~FlagScope() { m_flag = m_before; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
    bool m_before;
};

// Every widget built posts itself a polish request, and a widget deleted with one still
// queued searches the whole queue for it: deleting views before the event loop has run
// would cost the square of their widgets. The requests are answered at once instead, as
// the loop would answer them.
void AnswerPolishRequests() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
}

// The document KeepLoadedLayoutDescription handed over, with the text it was loaded from.
struct LoadedDescription {
    QString text;
    XmlDocumentPtr document;
};

LoadedDescription& KeptDescription() {
    thread_local LoadedDescription kept;
    return kept;
}

// The document of `layoutXml`: the one handed over for that text, else loaded now. Whatever
// was kept is gone afterwards.
XmlDocumentPtr TakeOrLoad(const QString& layoutXml) {
    LoadedDescription kept = std::move(KeptDescription());
    KeptDescription() = LoadedDescription();
    // The text handed on is mostly the very string read: the same characters need no look.
    const bool same = kept.document && kept.text.size() == layoutXml.size() &&
                      (kept.text.constData() == layoutXml.constData() || kept.text == layoutXml);
    if (same) return std::move(kept.document);
    kept = LoadedDescription();
    return LoadXmlDocument(layoutXml);
}

}  // namespace

void KeepLoadedLayoutDescription(const QString& layoutXml, XmlDocumentPtr document) {
    KeptDescription() = LoadedDescription{document ? layoutXml : QString(), std::move(document)};
}

void CLayoutDescriptionParser::ViewDeleter::operator()(IApplicationView* view) const {
    DestroyApplicationView(view);
}

CLayoutDescriptionParser::CLayoutDescriptionParser(QWidget* parentWindow, IUIController* controller,
                                                   CNavigationArea* navigationArea,
                                                   ITextResource* textResource)
    : m_parentWindow(parentWindow),
      m_controller(controller),
      m_navigationArea(navigationArea),
      m_textResource(textResource) {}

bool CLayoutDescriptionParser::Parse(const QString& layoutXml) {
    const XmlDocumentPtr document = TakeOrLoad(layoutXml);
    if (!document) return false;
    // The views built stay behind when an element stops the load, and may go before the
    // event loop has run (a failed load ends the program).
    struct PolishOnExit {
        ~PolishOnExit() { AnswerPolishRequests(); }
    } polishOnExit;

    // The view the tree shows now, to be shown again once the views are replaced.
    std::optional<quint32> shownViewId;
    QTreeWidget* tree = m_navigationArea ? m_navigationArea->GetWindow() : nullptr;
    if (tree) {
        const QList<QTreeWidgetItem*> selected = tree->selectedItems();
        if (!selected.isEmpty()) {
            if (NavigationEntry* entry = m_navigationArea->GetEntry(selected.first()))
                shownViewId = entry->viewId;
        }
    }

    const lf::FrameSettings frame = lf::ReadFrameSettings(document->DocumentElement());
    m_preferredSize = QSize(frame.preferredWidth, frame.preferredHeight);
    if (frame.splitterRatio && m_controller) m_controller->SetSplitterRatio(*frame.splitterRatio);

    const bool entriesFound = ParseNavigation(document->AsNode());
    m_shownViewId = ViewShownAfterLoad(entriesFound, shownViewId);

    if (const XmlNode area = document->SelectSingleNode(lf::kApplicationAreaPath))
        ParseApplicationArea(area);

    tree = m_navigationArea ? m_navigationArea->GetWindow() : nullptr;
    if (!entriesFound || !tree) return true;
    TreeItem item =
        shownViewId ? m_navigationArea->FindItemByViewId(*shownViewId) : tree->topLevelItem(0);
    if (!item) return true;
    // Selecting the item activates its view.
    tree->setCurrentItem(item);
    item->setSelected(true);
    tree->setFocus();
    return true;
}

bool CLayoutDescriptionParser::ParseNavigation(const XmlNode& document) {
    const std::vector<XmlNode> entries = document.SelectNodes(lf::kNavigationEntriesPath);
    if (!entries.empty() && m_navigationArea) {
        m_navigationArea->DeleteAllItems();
        for (const XmlNode& entry : entries) AddEntries(entry);
    }
    if (m_controller &&
        SelectValue(document, lf::kNavigationHidePath, lf::kHideDefault) == lf::kHideValue)
        m_controller->HideNavigationArea(true);
    return !entries.empty();
}

void CLayoutDescriptionParser::AddEntries(const XmlNode& topLevelEntry) {
    struct Pending {
        XmlNode element;
        TreeItem parent;
    };
    // Entries nest as deep as the document does: walked with a stack of our own, in document
    // order, each one appended as the last child of its parent.
    std::vector<Pending> pending{{topLevelEntry, nullptr}};
    std::vector<XmlNode> children;
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        const XmlNode& element = next.element;
        if (++m_entries > lf::kMostEntries)
            throw CLayoutDescriptionError(lf::TooManyEntriesText().toStdString(), element.Line());
        const quint32 viewId = ReadUnsigned(element, lf::kAssignedApplicationViewId);
        NavigationEntry* entry = m_navigationArea->AddItem(
            viewId, lf::AttributeOr(element, lf::kLabel, QString()), next.parent, kTreeInsertLast);
        if (!entry) continue;
        entry->tag = lf::AttributeOr(element, lf::kTag, QString());
        children = element.ChildElements();
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            if (lf::IsChildStep(*child, lf::kEntry)) pending.push_back({*child, entry->item});
    }
}

void CLayoutDescriptionParser::ParseApplicationArea(const XmlNode& area) {
    for (const XmlNode& child : area.Children()) {
        if (!child.IsElement()) continue;
        const QString name = child.Name();
        if (name == lf::kGenericView) {
            CountView(child);
            ViewHolder<CGenericApplicationView> view =
                BuildView<CGenericApplicationView>(child, m_parentWindow);
            const int viewId = view->GetViewId();
            Register(viewId, std::move(view));
        } else if (name == lf::kTabbedContainer) {
            CountView(child);
            ViewHolder<CGenericTabbedApplicationView> view = BuildTabbedContainer(child);
            const int viewId = view->GetViewId();
            Register(viewId, std::move(view));
        }
    }
}

void CLayoutDescriptionParser::Register(int viewId, ViewHolder<IApplicationView> view) {
    if (!m_controller) return;
    // A repeated view id replaces the earlier view: the last one in the document wins.
    m_controller->RemoveView(viewId);
    if (m_controller->AddView(viewId, view.get())) view.release();
}

template <class TView>
CLayoutDescriptionParser::ViewHolder<TView> CLayoutDescriptionParser::BuildView(
    const XmlNode& element, QWidget* parentWindow) {
    constexpr bool kIsPage = std::is_same_v<TView, CGenericTabbedPage>;
    const ViewSettings settings = AtLineOf(element, [&] { return ReadViewSettings(element); });

    ViewHolder<TView> view(new TView);
    const FlagScope buildNow(m_buildNow, m_buildNow || (!kIsPage && m_shownViewId == settings.viewId));
    if constexpr (kIsPage) AttachLayoutManager(*view, settings);
    view->Create(parentWindow);
    SetUpView(*view, settings, m_controller, m_textResource);
    if constexpr (!kIsPage) AttachLayoutManager(*view, settings);

    // Whatever happens below, the next view starts from the width in force now.
    const CLabelColumnScope labelColumn(GetLabelColumnWidth());
    if (settings.autoSizeLabels) SetLabelColumnWidth(MeasureLabels(element, view->GetWindow()));
    if (DeferControls(*view, element)) return view;
    AddControls(*view, element);
    if (ILayoutManager* manager = view->GetLayoutManager())
        AtLineOf(element, [&] { manager->DoLayout(); });
    return view;
}

CLayoutDescriptionParser::ViewHolder<CGenericTabbedApplicationView>
CLayoutDescriptionParser::BuildTabbedContainer(const XmlNode& element) {
    const ViewSettings settings = AtLineOf(element, [&] { return ReadContainerSettings(element); });

    ViewHolder<CGenericTabbedApplicationView> container(new CGenericTabbedApplicationView);
    container->Create(m_parentWindow);
    SetUpView(*container, settings, m_controller, m_textResource);

    const CLabelColumnScope labelColumn(GetLabelColumnWidth());
    if (settings.autoSizeLabels)
        SetLabelColumnWidth(MeasureLabels(element, container->GetWindow()));
    // The pages go into the container together: its tab bar is laid out once for all.
    std::vector<std::pair<QString, ViewHolder<CGenericTabbedPage>>> built;
    bool first = true;
    for (const XmlNode& child : element.ChildElements()) {
        if (!lf::IsChildStep(child, lf::kGenericView)) continue;
        CountView(child);
        const FlagScope buildNow(
            m_buildNow, std::exchange(first, false) && m_shownViewId == settings.viewId);
        ViewHolder<CGenericTabbedPage> page =
            BuildView<CGenericTabbedPage>(child, container->GetWindow());
        built.emplace_back(lf::AttributeOr(child, lf::kLabel, lf::kPageLabelDefault),
                           std::move(page));
    }
    std::vector<CTabbedControl::NewPage> pages(built.size());
    for (size_t index = 0; index < built.size(); ++index) {
        pages[index].caption = built[index].first;
        pages[index].page.reset(built[index].second.release());
    }
    container->AddPages(std::move(pages));
    return container;
}

template <class TView>
void CLayoutDescriptionParser::AddControls(TView& view, const XmlNode& element) {
    CFdtControlFactory& factory = CFdtControlFactory::Instance();
    ICustomControlFactory* customFactory =
        m_controller ? m_controller->GetCustomControlFactory() : nullptr;
    const int viewId = view.GetViewId();
    for (const XmlNode& node : element.Children()) {
        if (!node.IsElement()) continue;
        std::unique_ptr<IFdtControl> control = AtLineOf(
            node, [&] { return factory.CreateControl(node, &view, m_controller, customFactory); });
        if (!control) continue;
        m_controlParts += lf::CountControlParts(node);
        if (m_controlParts > lf::kMostControlParts) {
            control->Destroy();
            throw CLayoutDescriptionError(lf::TooManyControlPartsText().toStdString(), node.Line());
        }
        control->SetViewId(viewId);
        // A second control with a filed id comes back: its windows must not stay on the view.
        if (const std::unique_ptr<IFdtControl> refused = view.AddControl(std::move(control)))
            refused->Destroy();
    }
}

std::optional<quint32> CLayoutDescriptionParser::ViewShownAfterLoad(
    bool entriesFound, std::optional<quint32> shownViewId) const {
    QTreeWidget* tree = m_navigationArea ? m_navigationArea->GetWindow() : nullptr;
    if (!entriesFound || !tree) return std::nullopt;
    TreeItem item =
        shownViewId ? m_navigationArea->FindItemByViewId(*shownViewId) : tree->topLevelItem(0);
    NavigationEntry* entry = item ? m_navigationArea->GetEntry(item) : nullptr;
    return entry ? std::optional<quint32>(entry->viewId) : std::nullopt;
}

template <class TView>
bool CLayoutDescriptionParser::DeferControls(TView& view, const XmlNode& element) {
    // The view shown at once is built at once; so is the first page of a container shown.
    // Whether a custom factory's controls build is known only to the factory: they are made
    // at once too.
    if (m_buildNow || (m_controller && m_controller->GetCustomControlFactory())) return false;
    const std::vector<XmlNode> nodes = element.ChildElements();
    if (nodes.empty()) return false;
    DeferredControls kept = KeepDeferredControls(element, GetLabelColumnWidth(), m_controller);
    // A control that would stop the load stops it now, as if the view were built: such a
    // view is built at once and stops there.
    // Checked where it stands: a check of the text kept would load it once more.
    if (CLayoutDescriptionChecker::HasError(CLayoutDescriptionChecker().CheckView(element)))
        return false;
    // The bounds hold for the controls as written, whether they are ever made or not.
    for (const XmlNode& node : nodes) {
        m_controlParts += lf::CountControlParts(node);
        if (m_controlParts > lf::kMostControlParts)
            throw CLayoutDescriptionError(lf::TooManyControlPartsText().toStdString(), node.Line());
    }
    view.DeferBuild(DeferredControlBuild(view, std::move(kept)));
    return true;
}

void CLayoutDescriptionParser::CountView(const XmlNode& element) {
    if (++m_views > lf::kMostViews)
        throw CLayoutDescriptionError(lf::TooManyViewsText().toStdString(), element.Line());
}

int CLayoutDescriptionParser::MeasureLabels(const XmlNode& element, const QWidget* window) {
    if (!window) return 0;
    // Fractional advances, rounded up: a column one pixel short of what the label lays out
    // in would wrap the widest label onto a second line.
    const QFontMetricsF metrics(window->font());
    qreal widest = 0;
    for (const XmlNode& child : element.ChildElements()) {
        if (!child.HasAttribute(lf::kLabel)) continue;
        widest = std::max(widest, metrics.horizontalAdvance(child.Attribute(lf::kLabel)));
    }
    return static_cast<int>(std::ceil(widest));
}

}  // namespace tavrik
