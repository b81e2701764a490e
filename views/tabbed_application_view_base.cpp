#include "tavrik/views/tabbed_application_view_base.h"

#include "tavrik/model/ui_controller.h"
#include "tavrik/model/view_activated_event.h"
#include "tavrik/views/application_view_base.h"
#include "tavrik/views/view_object_names.h"

#include <QTabBar>

#include <algorithm>

namespace tavrik {

CTabbedApplicationViewBase::CTabbedApplicationViewBase(int templateId) : m_templateId(templateId) {
    m_tabs.SetTabChangedHandler(this);
}

CTabbedApplicationViewBase::~CTabbedApplicationViewBase() {
    if (m_window) CApplicationViewCommon::SetViewPanelHelpHandler(m_window, {});
    m_tabs.SetTabChangedHandler(nullptr);
}

QWidget* CTabbedApplicationViewBase::Create(QWidget* parent) {
    if (m_window) return m_window;
    // The view panel of the plain views, for its help key; a container never scrolls.
    m_window = CApplicationViewCommon::CreateViewPanel(m_templateId, parent);
    if (!m_window) return nullptr;
    CApplicationViewCommon::SetViewPanelHelpHandler(m_window, [this] { OnHelp(); });
    m_tabs.Create(m_window);
    NameWindows();
    return m_window;
}

void CTabbedApplicationViewBase::Activate() {
    m_active = true;
    EnsureBuilt();
    if (IApplicationView* page = m_tabs.GetCurrentPage()) OnTabChanged(page, nullptr);
}

bool CTabbedApplicationViewBase::IsBuilt() const {
    const auto* page = dynamic_cast<const IDeferredView*>(m_tabs.GetCurrentPage());
    return !page || page->IsBuilt();
}

void CTabbedApplicationViewBase::EnsureBuilt() {
    EnsureViewBuilt(m_tabs.GetCurrentPage());
}

void CTabbedApplicationViewBase::Deactivate() {
    m_active = false;
    if (IApplicationView* page = m_tabs.GetCurrentPage()) page->Deactivate();
}

void CTabbedApplicationViewBase::SetViewData(const QString& controlDataXml) {
    if (IApplicationView* page = m_tabs.GetCurrentPage()) page->SetViewData(controlDataXml);
}

void CTabbedApplicationViewBase::SetToolTip(QWidget* /*controlWindow*/, const QString& /*text*/) {}

void CTabbedApplicationViewBase::RemoveToolTip(QWidget* /*controlWindow*/) {}

// Each page tells the controller about its own state.
void CTabbedApplicationViewBase::UpdateIndicatorState() {}

int CTabbedApplicationViewBase::GetIndicatorState() {
    // The maximum starts at 0, so pages with states 0, 2 and 1 answer 2.
    int highest = 0;
    for (int index = 0; index < m_tabs.GetPageCount(); ++index)
        highest = std::max(highest, m_tabs.GetPage(index)->GetIndicatorState());
    return highest;
}

void CTabbedApplicationViewBase::UpdateUI(int kind, const QString& xml) {
    if (IApplicationView* page = m_tabs.GetCurrentPage()) page->UpdateUI(kind, xml);
}

QString CTabbedApplicationViewBase::GetControlList() {
    if (IApplicationView* page = m_tabs.GetCurrentPage()) return page->GetControlList();
    // Whoever asks still gets a list to read: the container's, with nothing in it.
    return CApplicationViewCommon::BuildControlList(m_viewId, {});
}

void CTabbedApplicationViewBase::OnUserLevelChanged() {
    for (int index = 0; index < m_tabs.GetPageCount(); ++index)
        m_tabs.GetPage(index)->OnUserLevelChanged();
}

void CTabbedApplicationViewBase::OnTabChanged(IApplicationView* newPage,
                                              IApplicationView* oldPage) {
    // The order matters to listeners: when the event goes out, the old page is already inactive
    // and the new one active. Without a controller the pages still switch and only the event is
    // dropped.
    if (oldPage) oldPage->Deactivate();
    if (!newPage) return;
    newPage->Activate();
    if (!m_controller) return;
    CViewActivatedEventImpl event(newPage->GetViewId());
    m_controller->FireEvent(event);
}

int CTabbedApplicationViewBase::AddPage(const QString& caption,
                                        std::unique_ptr<IApplicationView> page) {
    return m_tabs.AddPage(caption, std::move(page));
}

void CTabbedApplicationViewBase::SetViewId(int viewId) {
    m_viewId = viewId;
    NameWindows();
}

void CTabbedApplicationViewBase::OnHelp() {
    if (m_controller) m_controller->ShowHelp(m_viewId, m_helpContextId);
}

void CTabbedApplicationViewBase::NameWindows() {
    if (m_window) m_window->setObjectName(ViewObjectName(m_viewId));
    if (QTabBar* bar = m_tabs.GetWindow()) bar->setObjectName(TabsObjectName(m_viewId));
}

}  // namespace tavrik
