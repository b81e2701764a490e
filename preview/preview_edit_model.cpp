#include "preview/preview_edit_model.h"

#include "tavrik/common/string_utils.h"
#include "tavrik/common/xml.h"
#include "tavrik/controller/action_area.h"
#include "tavrik/controller/identification_area.h"
#include "tavrik/controller/navigation_area.h"
#include "tavrik/controller/status_area.h"
#include "tavrik/controller/text_resource.h"
#include "preview/preview_event_log.h"
#include "preview/preview_place.h"
#include "tavrik/model/action_event.h"
#include "tavrik/model/bit_enum_set_event.h"
#include "tavrik/model/combo_box_set_event.h"
#include "tavrik/model/option_set_event.h"
#include "tavrik/model/text_data_set_event.h"
#include "tavrik/model/ui_controller.h"
#include "tavrik/model/view_activated_event.h"
#include "tavrik/model/view_request_event.h"
#include "tavrik/views/application_view.h"
#include "tavrik/views/layout_description_checker.h"
#include "tavrik/views/layout_description_error.h"
#include "tavrik/views/layout_description_format.h"

#include <exception>
#include <utility>

namespace tavrik {

namespace {

constexpr int kKindSecondLine = 21;
// The status bar shows "Data set" as the data source.
constexpr int kDataSourceDataSet = 1;
constexpr int kAlignRight = 0;
constexpr int kAlignLeft = 1;
// The navigation tree takes less than half the width, so that a view's two columns fit.
constexpr double kSplitterRatio = 0.3;

QString ReadValue(IDtmUiServices* services, const QString& name) {
    Variant value;
    ThrowIfFailed(services->GetValue(name, &value));
    return value.ToString();
}

std::optional<int> FirstViewId(const QString& layoutDescription) {
    const XmlDocumentPtr document = LoadXmlDocument(layoutDescription);
    if (!document) return std::nullopt;
    return CPreviewEditModel::FirstViewOf(*document);
}

// The first place the checker tells a load of the description stops, on `line` when it is
// given; its pictures are looked for in `imageFolder`, as the load looks for them.
std::optional<CPreviewEditModel::LayoutProblem> FirstStop(const QString& layoutDescription,
                                                          const QString& imageFolder,
                                                          std::optional<int> line = {}) {
    CLayoutDescriptionChecker checker;
    checker.SetImageFolder(imageFolder);
    for (const CLayoutDescriptionChecker::Finding& finding : checker.CheckLayout(layoutDescription)) {
        if (finding.severity == CLayoutDescriptionChecker::Severity::Error &&
            (!line || finding.line == *line))
            return CPreviewEditModel::LayoutProblem{finding.line,
                                                    QStringLiteral("error: ") + finding.text};
    }
    return std::nullopt;
}

// Why a load stopped, as precisely as --check tells it: the checker's error on the element
// that stopped the load names the attribute and its value ('groupType="x": Input format is
// not valid; the load stops here'); the parser's own text where the checker has none there.
// The checker runs only here, once the load has failed.
QString StopReason(const QString& layoutDescription, const QString& imageFolder,
                   const CLayoutDescriptionError& error) {
    if (const auto stop = FirstStop(layoutDescription, imageFolder, error.Line()))
        return stop->reason;
    return QStringLiteral("error: ") + QString::fromUtf8(error.what());
}

}  // namespace

CPreviewEditModel::CPreviewEditModel(Settings settings, XmlDocumentPtr controlDataDocument)
    : m_settings(std::move(settings)) {
    if (!m_settings.pendingData)
        m_data.Load(m_settings.controlData, std::move(controlDataDocument));
}

CPreviewEditModel::~CPreviewEditModel() = default;

std::optional<int> CPreviewEditModel::FirstViewOf(const XmlDocument& layoutDescription) {
    namespace lf = layout_format;
    const XmlNode area = layoutDescription.SelectSingleNode(lf::kApplicationAreaPath);
    if (!area) return std::nullopt;
    for (const XmlNode& child : area.ChildElements()) {
        if (child.Name() != lf::kGenericView && child.Name() != lf::kTabbedContainer) continue;
        const QString id = lf::AttributeOr(child, lf::kViewId, lf::kNumberDefault);
        return static_cast<int>(ParseLenientUnsigned(id));
    }
    return std::nullopt;
}

void CPreviewEditModel::UpdateUI(int kind, const QString& xml) {
    if (kind != kKindSecondLine) return;
    IUIController* controller = GetController();
    if (!controller) return;
    if (IIdentificationArea* area = controller->GetIdentificationArea()) area->SetSecondLine(xml);
}

void CPreviewEditModel::CreateViews() {
    IUIController* controller = GetController();
    if (!controller) return;
    try {
        FillFrameAreas(controller);
    } catch (...) {
        // A DTM that cannot tell its values leaves the areas as they are; the layout is
        // what the preview is for.
    }
    controller->HideToolbarArea(true);
    controller->SetSplitterRatio(kSplitterRatio);
    if (m_settings.pendingData) {
        std::optional<CPreviewControlData> data = std::exchange(m_settings.pendingData, nullptr)();
        if (!data) return;
        m_data = std::move(*data);
    }
    LoadLayout(controller);
}

void CPreviewEditModel::FillFrameAreas(IUIController* controller) {
    if (IActionArea* actionArea = controller->GetActionArea()) {
        const auto text = [this](const char* key) {
            ITextResource* texts = GetTextProvider();
            return texts ? texts->GetText(QString::fromLatin1(key)) : QString::fromLatin1(key);
        };
        actionArea->AddButton(kActionHelp, text("ACTION_LABEL_HELP"), kAlignLeft);
        actionArea->AddButton(kActionOk, text("ACTION_LABEL_OK"), kAlignRight);
        actionArea->AddButton(kActionCancel, text("ACTION_LABEL_CANCEL"), kAlignRight);
    }
    if (IStatusArea* statusArea = controller->GetStatusArea())
        statusArea->SetDataSource(kDataSourceDataSet);

    // The device as the export dialog shows it: picture, logo, tag and third line.
    const ComPtr<IDtmUiServices> services = GetDtmUiServices();
    IIdentificationArea* identification = controller->GetIdentificationArea();
    if (!services || !identification) return;
    identification->SetRightImageFromFile(
        ReadValue(services.Get(), QStringLiteral("CompanyLogoPath")));
    identification->SetLeftImageFromFile(
        ReadValue(services.Get(), QStringLiteral("DeviceImagePath")));
    QString information;
    ThrowIfFailed(services->GetDtmInformation(&information));
    if (const auto document = LoadSharedXmlDocument(information)) {
        const XmlNode root = document->SelectSingleNode(QStringLiteral("DTMInfo"));
        identification->SetSecondLine(root ? root.Attribute(QStringLiteral("tag")) : QString());
    }
    identification->SetThirdLine(
        ReadValue(services.Get(), QStringLiteral("IDENTIFICATION_3RD_LINE")));
}

void CPreviewEditModel::LoadLayout(IUIController* controller) {
    try {
        controller->LoadLayoutDescription(m_settings.layoutDescription);
    } catch (const CLayoutDescriptionError& error) {
        const QString reason =
            StopReason(m_settings.layoutDescription, controller->GetComponentFolder(), error);
        m_layoutProblem = LayoutProblem{error.Line(), reason};
        return;
    } catch (const std::exception& error) {
        m_layoutProblem = LayoutProblem{0, QString::fromUtf8(error.what())};
        return;
    } catch (...) {
        m_layoutProblem = LayoutProblem{0, QStringLiteral("the layout description was not built")};
        return;
    }
    // Without navigation entries nothing selects a view; the author still sees the first.
    if (controller->GetActiveViewId() >= 0) return;
    const std::optional<int> first = m_settings.firstViewKnown
                                         ? m_settings.firstViewId
                                         : FirstViewId(m_settings.layoutDescription);
    if (first) controller->ActivateView(*first);
}

void CPreviewEditModel::Reload(const QString& layoutDescription, const QString& controlData) {
    IUIController* controller = GetController();
    if (!controller) return;
    // A description that would stop the load leaves the views as they are: the checker tells
    // exactly where a load stops, without building a widget.
    if (std::optional<LayoutProblem> stop =
            FirstStop(layoutDescription, controller->GetComponentFolder())) {
        m_layoutProblem = std::move(stop);
        return;
    }
    const CPreviewPlace place = CPreviewPlace::Take(controller);
    const Settings before = m_settings;
    Replace(controller, layoutDescription, controlData, place.ViewId());
    if (m_layoutProblem) {
        // Stopped all the same: what loaded before is built again, and the problem stays told.
        const std::optional<LayoutProblem> problem = m_layoutProblem;
        Replace(controller, before.layoutDescription, before.controlData, place.ViewId());
        m_layoutProblem = problem;
    }
    place.GiveBack(controller);
}

void CPreviewEditModel::Replace(IUIController* controller, const QString& layoutDescription,
                                const QString& controlData, int shown) {
    m_settings.layoutDescription = layoutDescription;
    m_settings.controlData = controlData;
    m_settings.firstViewKnown = false;
    m_data.Load(controlData);
    m_layoutProblem.reset();
    // The tree keeps its entries and its selection through the load, so that the parser
    // selects the entry of the same view again; without entries it would keep stale ones.
    controller->RemoveAllViews();
    controller->HideNavigationArea(false);
    const int activationsBefore = m_activations;
    LoadLayout(controller);
    if (INavigationArea* navigation = controller->GetNavigationArea(); navigation) {
        const XmlDocumentPtr document = LoadXmlDocument(layoutDescription);
        if (!document || document->SelectNodes(layout_format::kNavigationEntriesPath).empty())
            navigation->DeleteAllItems();
    }
    if (m_activations != activationsBefore) return;
    if (controller->GetView(shown)) {
        controller->ActivateView(shown);
    } else if (const std::optional<int> first = FirstViewId(layoutDescription)) {
        controller->ActivateView(*first);
    }
}

void CPreviewEditModel::ShowStatusText(const QString& text) {
    IUIController* controller = GetController();
    if (!controller) return;
    if (IStatusArea* statusArea = controller->GetStatusArea()) statusArea->SetStatusText(text);
}

IApplicationView* CPreviewEditModel::GetActiveView() const {
    IUIController* controller = GetController();
    return controller ? controller->GetView(controller->GetActiveViewId()) : nullptr;
}

bool CPreviewEditModel::Refuse(const QString& tag, CUIEventBase& event, bool valid) const {
    const auto reject = m_settings.rejects.constFind(tag);
    if (reject == m_settings.rejects.cend()) return false;
    if (valid) event.SetFailed(reject.value());
    return true;
}

void CPreviewEditModel::Take(const QString& tag, const QString& value) {
    m_data.Commit(tag, value);
    if (IApplicationView* view = GetActiveView()) view->SetViewData(m_data.Select({tag}));
}

void CPreviewEditModel::CloseUserInterface() {
    try {
        const ComPtr<IDtmUiServices> services = GetDtmUiServices();
        if (services && SUCCEEDED(services->CloseUI(GetInvokeId()))) return;
    } catch (...) {
    }
    if (m_closeHandler) m_closeHandler();
}

bool CPreviewEditModel::OnActionEvent(CActionEvent& event) {
    const bool refused = !event.GetTag().isEmpty() && Refuse(event.GetTag(), event);
    if (m_settings.events) m_settings.events->Record(event);
    if (refused) return true;
    const int action = event.GetActionId();
    if (action == kActionOk || action == kActionCancel) CloseUserInterface();
    return true;
}

bool CPreviewEditModel::OnViewActivatedEvent(CViewActivatedEvent& event) {
    ++m_activations;
    if (m_settings.events) m_settings.events->Record(event);
    IApplicationView* view = GetActiveView();
    if (!view) return true;
    // Without data the view's control list (a document of every control) is not needed.
    view->SetViewData(m_data.IsEmpty() ? m_data.Select({})
                                       : m_data.SelectForControlList(view->GetControlList()));
    return true;
}

bool CPreviewEditModel::OnViewRequestEvent(CViewRequestEvent& event) {
    // The description holds every view there is; a request for another finds none.
    if (m_settings.events) m_settings.events->Record(event);
    return false;
}

bool CPreviewEditModel::OnBitEnumSetEvent(CBitEnumSetEvent& event) {
    const bool refused = Refuse(event.GetTag(), event, event.IsValid());
    if (m_settings.events) m_settings.events->Record(event);
    if (!refused) Take(event.GetTag(), QString::number(event.GetValue()));
    return true;
}

bool CPreviewEditModel::OnComboBoxSetEvent(CComboBoxSetEvent& event) {
    const bool refused = Refuse(event.GetTag(), event);
    if (m_settings.events) m_settings.events->Record(event);
    if (!refused) Take(event.GetTag(), event.GetSelectedEntry().GetTag());
    return true;
}

bool CPreviewEditModel::OnTextDataSetEvent(CTextDataSetEvent& event) {
    const bool refused = Refuse(event.GetTag(), event, event.IsValid());
    if (m_settings.events) m_settings.events->Record(event);
    if (!refused) Take(event.GetTag(), event.GetText());
    return true;
}

bool CPreviewEditModel::OnOptionSetEvent(COptionSetEvent& event) {
    const bool refused = Refuse(event.GetTag(), event);
    if (m_settings.events) m_settings.events->Record(event);
    if (!refused) Take(event.GetTag(), event.GetSelectedEntry().GetTag());
    return true;
}

}  // namespace tavrik
