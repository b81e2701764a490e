#include "node_edit_model.h"

namespace {

// [guide:ids]
constexpr int kActionOk = 3;
constexpr int kActionCancel = 4;
constexpr int kActionDefaults = 20;  // the "Factory settings" button of the layout
constexpr int kAlignRight = 0;
constexpr int kSettingsViewId = 1;
// [/guide]

// [guide:layout-file]
// The layout description lies beside the component's library, wherever it is installed.
QString LayoutPath() {
    static const int anchor = 0;
    return tavrik::GetModuleDirectory(&anchor) + QStringLiteral("node-settings.xml");
}
// [/guide]

QMap<QString, QString> FactorySettings() {
    return {{QStringLiteral("nodeName"), QStringLiteral("IO-NODE-5")},
            {QStringLiteral("nodeId"), QStringLiteral("5")},
            {QStringLiteral("gateway"), QStringLiteral("192.168.0.1")},
            {QStringLiteral("bitRate"), QStringLiteral("250")},
            {QStringLiteral("startMode"), QStringLiteral("preoperational")},
            {QStringLiteral("outputs"), QStringLiteral("0")}};
}

}  // namespace

CNodeEditModel::CNodeEditModel() : m_values(FactorySettings()) {}

// [guide:create-views]
void CNodeEditModel::CreateViews() {
    tavrik::IUIController* controller = GetController();
    if (tavrik::IActionArea* actions = controller->GetActionArea()) {
        tavrik::ITextResource* texts = GetTextProvider();
        actions->AddButton(kActionOk, texts->GetText(QStringLiteral("ACTION_LABEL_OK")),
                           kAlignRight);
        actions->AddButton(kActionCancel, texts->GetText(QStringLiteral("ACTION_LABEL_CANCEL")),
                           kAlignRight);
    }
    controller->HideToolbarArea(true);

    QByteArray layout;
    QString reason;
    if (!tavrik::ReadRegularFile(LayoutPath(), tavrik::kMaxOutsideFileBytes, &layout, &reason)) {
        // The view area shows why, and the tavrik.layout category warns.
        controller->ReportLayoutProblem(LayoutPath(), 0, reason);
        return;
    }
    controller->SetLayoutDescriptionFile(LayoutPath());  // errors name FILE:LINE
    try {
        controller->LoadLayoutDescription(QString::fromUtf8(layout));
    } catch (const tavrik::CLayoutDescriptionError&) {
        // Already told in the view area and on standard error; what was built stays.
    }
    // The navigation area is hidden, so nothing else selects the view.
    if (controller->GetActiveViewId() < 0) controller->ActivateView(kSettingsViewId);
}
// [/guide]

// [guide:view-activated]
bool CNodeEditModel::OnViewActivatedEvent(tavrik::CViewActivatedEvent&) {
    // The active view is the tabbed container; it hands the data to the page shown.
    if (tavrik::IApplicationView* view = GetActiveView()) view->SetViewData(ControlData());
    return true;
}
// [/guide]

// [guide:take]
bool CNodeEditModel::OnTextDataSetEvent(tavrik::CTextDataSetEvent& event) {
    if (!event.IsValid()) {  // the control's validator said no
        event.SetFailed(QStringLiteral("The node ID is 1 to 127"));
        return true;
    }
    Take(event.GetTag(), event.GetText());
    return true;
}

bool CNodeEditModel::OnComboBoxSetEvent(tavrik::CComboBoxSetEvent& event) {
    Take(event.GetTag(), event.GetSelectedEntry().GetTag());
    return true;
}
// [/guide]

bool CNodeEditModel::OnOptionSetEvent(tavrik::COptionSetEvent& event) {
    Take(event.GetTag(), event.GetSelectedEntry().GetTag());
    return true;
}

bool CNodeEditModel::OnBitEnumSetEvent(tavrik::CBitEnumSetEvent& event) {
    Take(event.GetTag(), QString::number(event.GetValue()));
    return true;
}

// [guide:action]
bool CNodeEditModel::OnActionEvent(tavrik::CActionEvent& event) {
    switch (event.GetActionId()) {
    case kActionDefaults:
        RestoreFactorySettings();
        break;
    case kActionOk:
        if (const auto services = GetDtmUiServices()) {
            // What was set, for the DTM to keep (here it only shows it).
            QStringList settings;
            for (auto value = m_values.cbegin(); value != m_values.cend(); ++value)
                settings << value.key() + u'=' + value.value();
            if (const auto messages =
                    tavrik::QueryOptional<tavrik::IDtmUiMessages>(services.Get()))
                messages->ShowMessage(0, QStringLiteral("Node settings"), settings.join(u' '));
        }
        CloseUserInterface();
        break;
    case kActionCancel:
        CloseUserInterface();
        break;
    }
    return true;
}

void CNodeEditModel::CloseUserInterface() {
    // The DTM releases the user interface; without a DTM there is nobody to ask.
    if (const auto services = GetDtmUiServices()) services->CloseUI(GetInvokeId());
}
// [/guide]

// [guide:take-value]
void CNodeEditModel::Take(const QString& tag, const QString& value) {
    m_values.insert(tag, value);
    m_modified.insert(tag, true);
    if (tavrik::IApplicationView* view = GetActiveView()) view->SetViewData(ControlData());
}
// [/guide]

void CNodeEditModel::RestoreFactorySettings() {
    m_values = FactorySettings();
    m_modified.clear();
    if (tavrik::IApplicationView* view = GetActiveView()) view->SetViewData(ControlData());
}

// [guide:control-data]
QString CNodeEditModel::ControlData() const {
    // Every value; a page takes the ones of its own controls. A ControlData element replaces
    // its control's validator, so the node ID's comes along.
    tavrik::CControlDataWriter data;
    for (auto value = m_values.cbegin(); value != m_values.cend(); ++value) {
        data.AddControl(value.key()).SetValue(value.value());
        data.SetModified(m_modified.value(value.key()));
        if (value.key() == QLatin1String("nodeId"))
            data.SetValidator(QStringLiteral("numericRange"), QStringLiteral("1"),
                              QStringLiteral("127"));
    }
    return data.ToString();
}
// [/guide]
