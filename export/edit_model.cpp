#include "export/edit_model.h"

#include "common/xml.h"
#include "controller/action_area.h"
#include "controller/identification_area.h"
#include "controller/status_area.h"
#include "controller/text_resource.h"
#include "model/action_event.h"
#include "model/ui_controller.h"

namespace tavrik {

namespace {

constexpr int kKindDtmInformation = 1;
constexpr int kKindSecondLine = 21;
// The status bar shows "Data set" as the data source.
constexpr int kDataSourceDataSet = 1;
constexpr int kAlignRight = 0;
constexpr int kAlignLeft = 1;

const QString kPrivateDialogXPath = QStringLiteral("//@isPrivateDialogEnabled");
const QString kStateXPath = QStringLiteral("//@state");
const QString kRootElement = QStringLiteral("DTMInfo");
const QString kTagAttribute = QStringLiteral("tag");

QString ReadValue(IDtmUiServices* services, const QString& name) {
    Variant value;
    ThrowIfFailed(services->GetValue(name, &value));
    return value.ToString();
}

QString ReadDtmInformation(IDtmUiServices* services) {
    QString xml;
    ThrowIfFailed(services->GetDtmInformation(&xml));
    return xml;
}

// Empty when the document did not parse or its root carries no tag.
QString DtmInformationTag(const XmlDocument* document) {
    if (!document) return {};
    const XmlNode root = document->SelectSingleNode(kRootElement);
    if (!root) return {};
    return root.Attribute(kTagAttribute);
}

}  // namespace

CEditModel::CEditModel() = default;

CEditModel::~CEditModel() = default;

bool CEditModel::IsOnlineState(const QString& state) {
    return state == u"CommunicationSet" || state == u"GoingOnline" || state == u"GoingOffline" ||
           state == u"Online";
}

void CEditModel::UpdateUI(int kind, const QString& xml) {
    try {
        IUIController* controller = GetController();
        if (kind == kKindDtmInformation) {
            const XmlDocumentPtr document = LoadXmlDocument(xml);
            if (!document) return;
            const QString privateDialog = SelectValue(document.get(), kPrivateDialogXPath, {});
            if (!privateDialog.isEmpty() && controller) {
                if (IActionArea* actionArea = controller->GetActionArea())
                    actionArea->EnableButton(kActionHelp, privateDialog == u"1");
            }
            m_deviceOnline = IsOnlineState(SelectValue(document.get(), kStateXPath, {}));
        } else if (kind == kKindSecondLine) {
            if (!controller) return;
            if (IIdentificationArea* area = controller->GetIdentificationArea())
                area->SetSecondLine(xml);
        }
    } catch (...) {
        // An update never fails the DTM's notification.
    }
}

void CEditModel::CreateViews() {
    try {
        IUIController* controller = GetController();
        if (!controller) return;
        // Qt decodes images without a library to start and stop around the identification step.

        // Identification. Without IDtmUiServices the first value cannot be read, and the
        // dialog gets nothing further.
        const ComPtr<IDtmUiServices> services = GetDtmUiServices();
        if (!services) return;
        IIdentificationArea* identification = controller->GetIdentificationArea();
        const QString logoPath = ReadValue(services.Get(), QStringLiteral("CompanyLogoPath"));
        if (identification) identification->SetRightImageFromFile(logoPath);
        const QString imagePath = ReadValue(services.Get(), QStringLiteral("DeviceImagePath"));
        if (identification) identification->SetLeftImageFromFile(imagePath);
        const XmlDocumentPtr information = LoadXmlDocument(ReadDtmInformation(services.Get()));
        // A dialog opened on a device that is already online must start not editable,
        // before the first update arrives.
        if (information)
            m_deviceOnline = IsOnlineState(SelectValue(information.get(), kStateXPath, {}));
        if (identification) identification->SetSecondLine(DtmInformationTag(information.get()));
        const QString thirdLine =
            ReadValue(services.Get(), QStringLiteral("IDENTIFICATION_3RD_LINE"));
        if (identification) identification->SetThirdLine(thirdLine);

        if (IActionArea* actionArea = controller->GetActionArea()) {
            actionArea->AddButton(kActionHelp, Text(QStringLiteral("ACTION_LABEL_HELP")),
                                  kAlignLeft);
            actionArea->AddButton(kActionOk, Text(QStringLiteral("ACTION_LABEL_OK")), kAlignRight);
            actionArea->AddButton(kActionCancel, Text(QStringLiteral("ACTION_LABEL_CANCEL")),
                                  kAlignRight);
            actionArea->EnableButton(kActionHelp, controller->IsPrivateDialogEnabled());
        }

        if (IStatusArea* statusArea = controller->GetStatusArea())
            statusArea->SetDataSource(kDataSourceDataSet);

        controller->HideNavigationArea(true);
        controller->HideToolbarArea(true);
    } catch (...) {
        // The dialog stays as far as it got.
    }
}

void CEditModel::ShowHelp(int, quint32) {
    RequestHelp();
}

bool CEditModel::IsEditingAllowed() {
    IUIController* controller = GetController();
    if (!controller) return false;
    return controller->IsAccessGranted() && !m_deviceOnline;
}

bool CEditModel::OnActionEvent(CActionEvent& event) {
    switch (event.GetActionId()) {
        case kActionHelp:
            RequestHelp();
            break;
        case kActionCancel:
            CloseUserInterface();
            break;
        default:
            break;
    }
    return true;
}

void CEditModel::RequestHelp() {
    try {
        const ComPtr<IDtmUiServices> services = GetDtmUiServices();
        const ComPtr<IDtmUiHelp> help = QueryOptional<IDtmUiHelp>(services.Get());
        if (!help) return;
        help->OpenHelp(GetFunctionId(), 0);
    } catch (...) {
        // A DTM that cannot show its help leaves the dialog as it is.
    }
}

void CEditModel::CloseUserInterface() {
    try {
        if (const ComPtr<IDtmUiServices> services = GetDtmUiServices())
            services->CloseUI(GetInvokeId());
    } catch (...) {
    }
}

QString CEditModel::Text(const QString& key) const {
    ITextResource* textProvider = GetTextProvider();
    return textProvider ? textProvider->GetText(key) : QString();
}

}  // namespace tavrik
