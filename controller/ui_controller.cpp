/*
 * Connects the areas of a frame, its views and its edit model. The registry m_views maps ids to
 * views, which this object destroys; FireEvent passes events to the edit model, DispatchUpdateUI
 * spreads updates over the areas and views, and ActivateView changes the view in the splitter's
 * right pane. The areas, splitter and edit model are plain pointers set from outside; they may be
 * null, and Shutdown clears them. Calls into views or the edit model can come back and change the
 * registry, so loops that notify views work on a copy of the ids and look each one up again.
 */
#include "tavrik/controller/ui_controller.h"

#include "tavrik/common/auto_flag.h"
#include "tavrik/common/ui_translation.h"
#include "tavrik/common/xml.h"
#include "tavrik/controller/action_area_impl.h"
#include "tavrik/controller/fdt_splitter_window.h"
#include "tavrik/controller/identification_area_impl.h"
#include "tavrik/controller/navigation_area_impl.h"
#include "tavrik/controller/status_area_impl.h"
#include "tavrik/controller/toolbar_area_impl.h"
#include "tavrik/model/ui_edit_model.h"
#include "tavrik/model/view_activated_event.h"
#include "tavrik/model/view_request_event.h"
#include "tavrik/views/application_view.h"
#include "tavrik/views/deferred_view.h"
#include "tavrik/views/layout_description_checker.h"
#include "tavrik/views/layout_description_error.h"
#include "tavrik/views/layout_description_parser.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace tavrik {

Q_LOGGING_CATEGORY(lcLayout, "tavrik.layout")

namespace {

// Why a load stopped, worded as a check of the description words it: the checker's error on
// the element that stopped the load names the attribute and its value; the parser's own text
// where the checker has none there.
QString StopReason(const QString& layoutXml, const CLayoutDescriptionError& error) {
    CLayoutDescriptionChecker checker;
    for (const CLayoutDescriptionChecker::Finding& finding : checker.CheckLayout(layoutXml)) {
        if (finding.severity == CLayoutDescriptionChecker::Severity::Error &&
            finding.line == error.Line())
            return finding.text;
    }
    return QString::fromUtf8(error.what());
}

}  // namespace

// The first controller of a process brings the library's own texts in the application's
// language.
CUIController::CUIController() {
    InstallUiTranslation();
}

CUIController::~CUIController() {
    // Normally Shutdown has emptied the registry already; whatever is left is still ours.
    while (!m_views.empty()) {
        // The view leaves the registry before it is destroyed, so a lookup made meanwhile cannot
        // return it, and the loop moves on even when destroying fails.
        IApplicationView* view = m_views.begin()->second;
        m_views.erase(m_views.begin());
        // An exception leaving a destructor would end the program; caught here, it also lets the
        // remaining views be destroyed.
        try {
            DestroyView(view);
        } catch (...) {
        }
    }
}

// A key that tests false turns off the tab window calls in ActivateView and Shutdown.
void CUIController::SetKeyboardGroupKey(KeyboardGroupKey key) {
    m_keyboardGroupKey = key;
}
// While this is null, ActivateView returns at once and GetViewParentWindow gives null.
void CUIController::SetSplitter(CFdtSplitterWindow* splitter) {
    m_splitter = splitter;
}
void CUIController::SetActionArea(CActionArea* actionArea) {
    m_actionArea = actionArea;
}
void CUIController::SetIdentificationArea(CIdentificationArea* identificationArea) {
    m_identificationArea = identificationArea;
}
void CUIController::SetStatusArea(CStatusArea* statusArea) {
    m_statusArea = statusArea;
}
void CUIController::SetToolbarArea(CToolbarArea* toolbarArea) {
    m_toolbarArea = toolbarArea;
}
void CUIController::SetNavigationArea(CNavigationArea* navigationArea) {
    m_navigationArea = navigationArea;
}
void CUIController::SetEditModel(IUIEditModel* editModel) {
    m_editModel = editModel;
}

// The function is called at the start of FireEvent and ShowHelp, and the reference it returns is
// held until that call ends. An empty function means that no reference is held.
void CUIController::SetOwnerReference(std::function<ComPtr<IUnknown>()> ownerReference) {
    m_ownerReference = std::move(ownerReference);
}

// For kind 1 the controller takes over its own settings first, so the areas and views already find
// the new values when their UpdateUI runs.
void CUIController::DispatchUpdateUI(int kind, const QString& xml) {
    if (kind == 1) {
        // A text that does not load leaves no document, and reading from none raises: the
        // update stops before anyone has seen it.
        const auto document = LoadSharedXmlDocument(xml);
        const QString privateDialog = SelectValue(document.get(), "//@isPrivateDialogEnabled", "");
        // A missing or empty attribute keeps the present setting; "1" turns it on and any other
        // text, "true" included, turns it off.
        if (!privateDialog.isEmpty()) m_privateDialogEnabled = privateDialog == "1";
        const QString userLevel = SelectValue(document.get(), "//@userLevel", "");
        // A changed level reaches the views through OnUserLevelChanged before this update itself
        // does.
        if (!userLevel.isEmpty()) SetUserLevel(userLevel);
    }

    // The navigation area takes no updates.
    if (m_actionArea) m_actionArea->UpdateUI(kind, xml);
    if (m_editModel) m_editModel->UpdateUI(kind, xml);
    if (m_identificationArea) m_identificationArea->UpdateUI(kind, xml);
    if (m_statusArea) m_statusArea->UpdateUI(kind, xml);
    if (m_toolbarArea) m_toolbarArea->UpdateUI(kind, xml);

    if (m_updateAllViews) {
        // A view's update may remove views, itself included: each id is looked up afresh.
        for (const quint32 id : ViewIds()) {
            if (IApplicationView* view = FindView(static_cast<int>(id))) view->UpdateUI(kind, xml);
        }
    } else if (m_activeViewId >= 0) {
        if (IApplicationView* active = FindView(m_activeViewId)) active->UpdateUI(kind, xml);
    }
}

// The views are deactivated and destroyed while the areas and the edit model are still set, so
// calls they make back into the controller still find them. With the pointers cleared, FireEvent
// then returns false and ActivateView does nothing.
void CUIController::Shutdown() {
    if (m_keyboardGroupKey) UnregisterTabWindow(m_keyboardGroupKey, 1);

    while (!m_views.empty()) {
        IApplicationView* view = m_views.begin()->second;
        m_views.erase(m_views.begin());
        // Apart, so that a view failing to deactivate is still destroyed.
        try {
            if (view->IsActive()) view->Deactivate();
        } catch (...) {
        }
        try {
            DestroyView(view);
        } catch (...) {
        }
    }

    m_splitter = nullptr;
    m_actionArea = nullptr;
    m_identificationArea = nullptr;
    m_statusArea = nullptr;
    m_toolbarArea = nullptr;
    m_editModel = nullptr;
}

bool CUIController::FireEvent(CUIEventBase& event) {
    // Taken before the flag and let go after it: the last release may destroy us.
    const ComPtr<IUnknown> owner = m_ownerReference ? m_ownerReference() : nullptr;
    const CAutoFlag inProgress(m_eventInProgress);
    // Without an edit model the event is dropped, and the caller sees the same false that
    // ProcessEvent may return.
    if (!m_editModel) return false;
    return m_editModel->ProcessEvent(event);
}

// Finds the view or asks for it, clears the right pane, then builds, places and activates the new
// window. The event comes last, so the edit model hears of the change once the view is in place.
// Activating the view already shown runs the same path: it is deactivated and hidden, then shown
// and activated again.
void CUIController::ActivateView(int viewId) {
    if (!m_splitter) return;

    IApplicationView* view = FindView(viewId);
    if (!view) {
        // One chance for the edit model to build the view; not an event of the user's, so
        // the in-progress flag stays as it is.
        if (m_editModel) {
            CViewRequestEventImpl request(viewId);
            m_editModel->ProcessEvent(request);
        }
        // The request may have led to AddView, or to Shutdown, so both the view and the splitter
        // are tested again.
        view = FindView(viewId);
        if (!view || !m_splitter) return;
    }

    // The pane may hold a window that belongs to no view, such as the layout problem page; it is
    // hidden and nothing is deactivated.
    if (QPointer<QWidget> shown = m_splitter->GetPane(CFdtSplitterWindow::kRightPane)) {
        if (IApplicationView* previous = FindViewByWindow(shown)) previous->Deactivate();
        // Deactivate may have taken the window down with it.
        if (shown) shown->hide();
    }

    // A view makes its controls when it is first shown, before it is placed and laid out.
    EnsureViewBuilt(view);
    QWidget* window = view->GetWindow();
    if (!window) return;

    // Placed and laid out before it is shown, so that the window does not appear first at its old
    // position and size.
    m_splitter->SetPane(CFdtSplitterWindow::kRightPane, window);
    m_splitter->UpdateLayout();
    window->show();

    // The key and the number have to match those that Shutdown unregisters.
    if (m_keyboardGroupKey) RegisterTabWindow(m_keyboardGroupKey, 1, window);

    // Set before Activate, so that a view asking for the active id during its activation gets its
    // own.
    m_activeViewId = viewId;
    view->Activate();

    // Takes the id from the member: if Activate has led to another view being activated, the event
    // names that one.
    CViewActivatedEventImpl activated(m_activeViewId);
    FireEvent(activated);
}

// Same effect as SetViewData: the data goes to the view, and an unknown id is ignored.
void CUIController::UpdateViewData(int viewId, const QString& controlDataXml) {
    SetViewData(viewId, controlDataXml);
}

void CUIController::SetViewData(int viewId, const QString& controlDataXml) {
    if (IApplicationView* view = FindView(viewId)) view->SetViewData(controlDataXml);
}

// With an empty text or no navigation area nothing changes, and a problem page from an earlier
// load stays too.
void CUIController::LoadLayoutDescription(const QString& layoutXml) {
    if (layoutXml.isEmpty() || !m_navigationArea) return;
    // Removes the page left by an earlier failed load. The QPointer turns null with it, so no
    // dangling pointer remains.
    delete m_layoutProblemPage.data();
    CLayoutDescriptionParser parser(GetViewParentWindow(), this, m_navigationArea, m_textResource);
    try {
        parser.Parse(layoutXml);
    } catch (const CLayoutDescriptionError& error) {
        // The problem is logged and shown here, and the same exception then goes on to the caller.
        // Exceptions of other types pass through without a report.
        ReportLayoutProblem(m_layoutFile, error.Line(), StopReason(layoutXml, error));
        throw;
    }
    const QSize preferred = parser.PreferredSize();
    // Width and height are taken separately: a preferred size of 800 by 0 sets the width to 800
    // and keeps the earlier height.
    if (preferred.width() > 0) m_preferredSize.setWidth(preferred.width());
    if (preferred.height() > 0) m_preferredSize.setHeight(preferred.height());
}

// The message is logged in any case; the page needs a splitter with a window to hold it.
void CUIController::ReportLayoutProblem(const QString& file, int line, const QString& reason) {
    const QString text = CLayoutDescriptionChecker::Format(
        file.isEmpty() ? QStringLiteral("layout description") : file,
        {line, CLayoutDescriptionChecker::Severity::Error, reason});
    qCWarning(lcLayout).noquote() << text;
    QWidget* parent = GetViewParentWindow();
    if (!parent || !m_splitter) return;
    // Needed for direct calls, which have not gone through the removal in LoadLayoutDescription.
    delete m_layoutProblemPage.data();
    auto* page = new QLabel(
        QCoreApplication::translate("CUIController", "The layout description did not load.") +
            QStringLiteral("\n\n") + text,
        parent);
    page->setObjectName(QStringLiteral("layoutProblemPage"));
    page->setWordWrap(true);
    page->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    page->setMargin(12);
    // Lets the user select the message with the mouse and copy it.
    page->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Kept in a QPointer because the parent window owns the page and may delete it first.
    m_layoutProblemPage = page;
    m_splitter->SetPane(CFdtSplitterWindow::kRightPane, page);
    m_splitter->UpdateLayout();
    page->show();
}

// On true the registry has taken the view and will destroy it. On false, for a null view or an id
// already in use, the view is not taken and the one registered earlier stays.
bool CUIController::AddView(int viewId, IApplicationView* view) {
    if (!view) return false;
    return m_views.emplace(static_cast<quint32>(viewId), view).second;
}

QWidget* CUIController::GetViewParentWindow() {
    return m_splitter ? m_splitter->GetWindow() : nullptr;
}

// Unlike Shutdown, this does not deactivate the views, and an exception ends the loop: the failing
// view has left the registry by then, and those not yet reached stay in it.
void CUIController::RemoveAllViews() {
    while (!m_views.empty()) {
        IApplicationView* view = m_views.begin()->second;
        m_views.erase(m_views.begin());
        DestroyView(view);
    }
}

// Does not touch the registry; callers take the view out of m_views first.
void CUIController::DestroyView(IApplicationView* view) {
    DestroyApplicationView(view);
}

// An unknown id does nothing. The active id is not changed here, even when it names this view.
void CUIController::RemoveView(int viewId) {
    const auto found = m_views.find(static_cast<quint32>(viewId));
    if (found == m_views.end()) return;
    IApplicationView* view = found->second;
    m_views.erase(found);
    DestroyView(view);
}

// The id may belong to a view removed since, so test what GetView returns for it.
int CUIController::GetActiveViewId() {
    return m_activeViewId;
}

IIdentificationArea* CUIController::GetIdentificationArea() {
    return m_identificationArea;
}
IActionArea* CUIController::GetActionArea() {
    return m_actionArea;
}
IStatusArea* CUIController::GetStatusArea() {
    return m_statusArea;
}
IToolbarArea* CUIController::GetToolbarArea() {
    return m_toolbarArea;
}
INavigationArea* CUIController::GetNavigationArea() {
    return m_navigationArea;
}

IApplicationView* CUIController::GetView(int viewId) {
    return FindView(viewId);
}

// Shows or hides the window directly as well as setting the flag; for the toolbar and status areas
// only the flag is set before the layout request.
void CUIController::HideActionArea(bool hide) {
    if (!m_actionArea) return;
    if (QWidget* window = m_actionArea->GetWindow()) window->setVisible(!hide);
    m_actionArea->SetVisible(!hide);
    RequestFrameLayout();
}

void CUIController::HideToolbarArea(bool hide) {
    if (!m_toolbarArea) return;
    m_toolbarArea->SetVisible(!hide);
    RequestFrameLayout();
}

void CUIController::HideStatusArea(bool hide) {
    if (!m_statusArea) return;
    m_statusArea->SetVisible(!hide);
    RequestFrameLayout();
}

// The navigation area itself is not touched: the splitter's single-pane mode holds the state, and
// IsNavigationAreaHidden reads it back from there.
void CUIController::HideNavigationArea(bool hide) {
    if (!m_editModel || !m_splitter) return;
    m_splitter->SetSinglePaneMode(hide ? CFdtSplitterWindow::kRightPane
                                       : CFdtSplitterWindow::kNoPane);
    m_splitter->UpdateLayout();
}

bool CUIController::IsNavigationAreaHidden() {
    return m_splitter && m_splitter->GetSinglePaneMode() == CFdtSplitterWindow::kRightPane;
}

bool CUIController::IsAccessGranted() {
    return m_accessGranted;
}
void CUIController::SetAccessGranted(bool granted) {
    m_accessGranted = granted;
}
bool CUIController::IsPrivateDialogEnabled() {
    return m_privateDialogEnabled;
}
void CUIController::SetPrivateDialogEnabled(bool enabled) {
    m_privateDialogEnabled = enabled;
}
// Only stored here; the splitter is not moved.
void CUIController::SetSplitterPosition(int position) {
    m_splitterPosition = position;
}
void CUIController::SetSplitterRatio(double ratio) {
    m_splitterRatio = ratio;
}

// Holds the owner as FireEvent does, so a release during the call cannot destroy this object, but
// does not raise the in-progress flag.
void CUIController::ShowHelp(int origin, quint32 helpContextId) {
    const ComPtr<IUnknown> owner = m_ownerReference ? m_ownerReference() : nullptr;
    if (m_editModel) m_editModel->ShowHelp(origin, helpContextId);
}

void CUIController::SetUserLevel(const QString& userLevel) {
    // Setting the same level again stops here, so the views are told of real changes only.
    if (userLevel == m_userLevel) return;
    // Stored before the views are told, so that GetUserLevel gives them the new value.
    m_userLevel = userLevel;
    NotifyUserLevelChanged();
}

QString CUIController::GetUserLevel() {
    return m_userLevel;
}

// Without an edit model editing counts as allowed.
bool CUIController::IsEditingAllowed() {
    return m_editModel ? m_editModel->IsEditingAllowed() : true;
}

void CUIController::NotifyUserLevelChanged() {
    for (const quint32 id : ViewIds()) {
        if (IApplicationView* view = FindView(static_cast<int>(id))) view->OnUserLevelChanged();
    }
}

void CUIController::SetProgId(const QString& progId) {
    m_progId = progId;
}
QString CUIController::GetProgId() {
    return m_progId;
}

void CUIController::NotifyViewStateChanged(int viewId) {
    if (m_navigationArea) m_navigationArea->UpdateViewIndicator(viewId);
    if (m_editModel) m_editModel->OnViewStateChanged(viewId);
}

void CUIController::SetTextResource(ITextResource* textResource) {
    m_textResource = textResource;
}
ITextResource* CUIController::GetTextResource() {
    return m_textResource;
}
void CUIController::SetUpdateAllViews(bool updateAllViews) {
    m_updateAllViews = updateAllViews;
}
bool CUIController::IsEventInProgress() {
    return m_eventInProgress;
}

ICustomValidatorFactory* CUIController::GetCustomValidatorFactory() {
    return m_customValidatorFactory;
}
void CUIController::SetCustomValidatorFactory(ICustomValidatorFactory* factory) {
    m_customValidatorFactory = factory;
}
ICustomControlFactory* CUIController::GetCustomControlFactory() {
    return m_customControlFactory;
}
void CUIController::SetCustomControlFactory(ICustomControlFactory* factory) {
    m_customControlFactory = factory;
}

// AddView casts ids the same way, so a negative one is found again: -1 is kept as 4294967295.
IApplicationView* CUIController::FindView(int viewId) const {
    const auto found = m_views.find(static_cast<quint32>(viewId));
    return found == m_views.end() ? nullptr : found->second;
}

// A copy of the ids in ascending order. Walking m_views itself would break if a view called in the
// loop removed its own entry.
std::vector<quint32> CUIController::ViewIds() const {
    std::vector<quint32> ids;
    ids.reserve(m_views.size());
    for (const auto& [id, view] : m_views) ids.push_back(id);
    return ids;
}

// Goes through the whole registry without stopping at a match: if views 3 and 7 gave the same
// window, 7 would be returned.
IApplicationView* CUIController::FindViewByWindow(const QWidget* window) const {
    IApplicationView* match = nullptr;
    for (const auto& [id, view] : m_views) {
        if (view->GetWindow() == window) match = view;
    }
    return match;
}

// The frame is taken to be the parent of the splitter's window; without a splitter, its window or
// that parent, nothing is posted.
void CUIController::RequestFrameLayout() {
    if (!m_splitter) return;
    QWidget* splitterWindow = m_splitter->GetWindow();
    QWidget* frameWindow = splitterWindow ? splitterWindow->parentWidget() : nullptr;
    // Posted, not sent: the caller may be in the middle of building the frame, and several
    // requests in a row are folded into one layout by the event loop.
    if (frameWindow) QCoreApplication::postEvent(frameWindow, new QEvent(QEvent::LayoutRequest));
}

}  // namespace tavrik
