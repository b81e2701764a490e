#include "node_edit_model.h"

#include "tavrik/model/text_data_set_event.h"
#include "tavrik/model/ui_controller.h"
#include "tavrik/model/view_activated_event.h"
#include "tavrik/views/application_view.h"

CNodeEditModel::CNodeEditModel(QString layoutDescription)
    : m_layoutDescription(std::move(layoutDescription)) {
    m_values.insert(QStringLiteral("nodeName"), QStringLiteral("IO-NODE-5"));
    m_values.insert(QStringLiteral("nodeId"), QStringLiteral("5"));
}

void CNodeEditModel::CreateViews() {
    tavrik::IUIController* controller = GetController();
    controller->LoadLayoutDescription(m_layoutDescription);
    // The navigation area is hidden, so nothing else selects the view.
    if (controller->GetActiveViewId() < 0) controller->ActivateView(1);
}

bool CNodeEditModel::OnViewActivatedEvent(tavrik::CViewActivatedEvent& event) {
    if (tavrik::IApplicationView* view = GetController()->GetView(event.GetViewId()))
        view->SetViewData(ControlData());
    return true;
}

bool CNodeEditModel::OnTextDataSetEvent(tavrik::CTextDataSetEvent& event) {
    m_values.insert(event.GetTag(), event.GetText());
    return true;
}

QString CNodeEditModel::ControlData() const {
    QString text = QStringLiteral("<ControlDataList>");
    for (auto value = m_values.cbegin(); value != m_values.cend(); ++value)
        text += QStringLiteral("<ControlData tag='%1' value='%2'/>").arg(value.key(), value.value());
    return text + QStringLiteral("</ControlDataList>");
}
