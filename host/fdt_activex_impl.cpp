#include "tavrik/host/fdt_activex_impl.h"

#include "tavrik/common/string_utils.h"
#include "tavrik/common/xml.h"
#include "tavrik/controller/resource_library.h"
#include "tavrik/controller/tooltip_relay.h"
#include "tavrik/model/ui_edit_model.h"
#include "tavrik/views/application_view.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <exception>

namespace tavrik {

namespace {

const QString kFunctionCallMarker = QStringLiteral("x-schema:DTMFunctionCallSchema.xml");

// Members of the keyboard navigation group; the controller owns member 1 (the active view).
constexpr unsigned int kTreeMember = 0;
constexpr unsigned int kActionAreaMember = 2;

VARIANT_BOOL ToVariantBool(bool value) {
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

// The DTM answers through either registration interface with the same arguments.
template <class Registration>
bool CallRegisterUI(Registration* registration, const QString& progId, const QString& invokeId,
                    IDtmActiveXControl* control) {
    VARIANT_BOOL answer = VARIANT_FALSE;
    ThrowIfFailed(registration->RegisterUI(progId, invokeId, control, VARIANT_TRUE, &answer));
    return answer == VARIANT_TRUE;
}

}  // namespace

// Offers the messages of the control's window to the frame before the window's own
// handling. Background erasing and tooltip text requests have no counterpart here: Qt
// paints only what the areas do not cover, and tooltips find their widgets by themselves.
class CFdtActiveXImpl::CWindowMessageFilter : public QObject {
public:
    explicit CWindowMessageFilter(CFdtActiveXImpl* owner) : m_owner(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Resize:
            // Posted by frame creation and by the controller when an area is hidden or shown.
            case QEvent::LayoutRequest:
                if (watched == m_owner->m_window) m_owner->Layout();
                break;
            default:
                break;
        }
        // The window's own handling always follows.
        return false;
    }

private:
    CFdtActiveXImpl* m_owner;
};

CFdtActiveXImpl::CFdtActiveXImpl() : m_keyboardGroupKey(this) {
    // Only called while an event runs, long after the object behind the link is built.
    m_controller.SetOwnerReference([this] { return GetControlUnknown(); });
}

CFdtActiveXImpl::~CFdtActiveXImpl() {
    // A control destroyed with its window still alive must not leave the shared registry,
    // icon cache and relay holding on to it.
    OnDestroy();
}

HRESULT CFdtActiveXImpl::Init(const QString& invokeId, const QString& functionCall, IUnknown* dtm,
                              VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    if (!dtm) return S_OK;
    if (!Contains(functionCall, kFunctionCallMarker)) return S_OK;

    try {
        m_invokeId = invokeId;
        ComPtr<IUnknown> identity;
        const HRESULT hr = QueryInterface<IUnknown>(dtm, &identity);
        if (FAILED(hr) && hr != E_NOINTERFACE) return hr;
        m_dtm = identity;
        m_functionCall = functionCall;

        if (m_dtm && RegisterWithDtm()) *result = VARIANT_TRUE;

        m_controller.SetTextResource(&m_textProvider);
        m_controller.SetProgId(m_progId);
        StartUI();
        return S_OK;
    } catch (const ComError& error) {
        return error.Code();
    } catch (...) {
        return E_FAIL;
    }
}

bool CFdtActiveXImpl::RegisterWithDtm() {
    bool registered = false;
    try {
        // The control face is optional: without it the text source is still set, but the UI
        // does not register.
        ComPtr<IDtmActiveXControl> control;
        if (ComPtr<IUnknown> self = GetControlUnknown()) QueryInterface(self.Get(), &control);

        if (auto registration = QueryOptional<IDtmUiRegistration>(m_dtm.Get())) {
            m_textProvider.SetTextSourcePrimary(QueryOptional<IDtmUiData>(registration.Get()));
            if (control) {
                m_accessGranted =
                    CallRegisterUI(registration.Get(), m_progId, m_invokeId, control.Get());
                m_controller.SetAccessGranted(m_accessGranted);
                registered = true;
            }
        } else if (auto services = QueryOptional<IDtmUiServices>(m_dtm.Get())) {
            m_textProvider.SetTextSourceSecondary(services);
            if (control) {
                m_accessGranted =
                    CallRegisterUI(services.Get(), m_progId, m_invokeId, control.Get());
                m_controller.SetAccessGranted(m_accessGranted);
                registered = true;
            }
        }
    } catch (...) {
        // A registration that failed on the DTM's side is no registration, and it grants
        // nothing; the UI still starts, as with a DTM that cannot register at all.
        m_accessGranted = false;
        m_controller.SetAccessGranted(false);
        registered = false;
    }
    return registered;
}

void CFdtActiveXImpl::StartUI() {
    ReadDtmInformation();
    if (m_editModel) {
        m_editModel->Initialize(&m_controller, &m_textProvider, m_dtm, m_invokeId, m_progId);
        m_editModel->SetFunctionCall(m_functionCall);
        m_controller.SetEditModel(m_editModel);
        m_editModel->CreateViews();
    }
    StartLayout();
}

void CFdtActiveXImpl::ReadDtmInformation() {
    try {
        QString text;
        if (auto data = QueryOptional<IDtmUiData>(m_dtm.Get())) {
            ThrowIfFailed(data->GetDtmInformation(&text));
        } else if (auto services = QueryOptional<IDtmUiServices>(m_dtm.Get())) {
            ThrowIfFailed(services->GetDtmInformation(&text));
        }

        // A text that does not parse leaves no document, and the first read raises.
        const auto document = LoadSharedXmlDocument(text);
        const XmlDocument* info = document.get();

        const QString name = SelectValue(info, QStringLiteral("//@name"), QString());
        m_identificationArea.SetFirstLine(m_textProvider.Translate(name));

        const QString description =
            SelectValue(info, QStringLiteral("//@deviceDescription"), QString());
        if (!description.isEmpty())
            m_identificationArea.SetSecondLine(m_textProvider.Translate(description));

        m_statusArea.SetConnectionStateText(
            SelectValue(info, QStringLiteral("//@state"), QString()));
        m_statusArea.SetDataSetStateText(
            SelectValue(info, QStringLiteral("//@dataSetState"), QString()));

        const QString userLevel = SelectValue(info, QStringLiteral("//@userLevel"), QString());
        m_controller.SetUserLevel(userLevel);
        if (m_editModel) m_editModel->SetUserLevel(userLevel);

        const QString privateDialog =
            SelectValue(info, QStringLiteral("//@isPrivateDialogEnabled"), QStringLiteral("0"));
        m_controller.SetPrivateDialogEnabled(privateDialog == QLatin1String("1"));
    } catch (...) {
        // What was read so far stays handed on; the rest keeps its earlier values.
    }
}

HRESULT CFdtActiveXImpl::UpdateUI(std::int32_t kind, const Variant& data) {
    try {
        const QString text = data.ToString();
        m_controller.DispatchUpdateUI(kind, text);
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT CFdtActiveXImpl::PrepareToRelease(VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;

    bool canRelease = true;
    try {
        if (m_editModel) canRelease = m_editModel->CanRelease();
    } catch (...) {
        // A model that cannot answer does not get to keep the UI open.
        canRelease = true;
    }
    if (!canRelease) return S_OK;

    if (m_dtm) {
        const bool accessGranted = m_accessGranted;
        try {
            if (m_editModel) m_editModel->ReleaseDtm();
        } catch (...) {
            // The DTM is let go of below whatever the model managed.
        }
        m_controller.SetEditModel(nullptr);
        m_editModel = nullptr;
        UnregisterFromDtm(accessGranted);
        // The text provider holds DTM interfaces too; they go with the link.
        m_textProvider.SetTextSourcePrimary(nullptr);
        m_textProvider.SetTextSourceSecondary(nullptr);
    }
    m_dtm = nullptr;

    *result = VARIANT_TRUE;
    return S_OK;
}

void CFdtActiveXImpl::UnregisterFromDtm(bool accessGranted) {
    // The DTM's answer, and whether it failed, change nothing: the UI goes either way.
    try {
        VARIANT_BOOL answer = VARIANT_FALSE;
        if (auto registration = QueryOptional<IDtmUiRegistration>(m_dtm.Get())) {
            registration->UnregisterUI(m_invokeId, ToVariantBool(accessGranted), &answer);
        } else if (auto services = QueryOptional<IDtmUiServices>(m_dtm.Get())) {
            services->UnregisterUI(m_invokeId, ToVariantBool(accessGranted), &answer);
        }
    } catch (...) {
    }
}

void CFdtActiveXImpl::SetProgId(const QString& progId) {
    m_progId = progId;
}

void CFdtActiveXImpl::SetEditModel(IUIEditModel* editModel) {
    m_editModel = editModel;
}

void CFdtActiveXImpl::OnInitDialog() {
    QWidget* window = GetControlWindow();
    if (!window || m_frameHeld) return;

    m_window = window;
    auto* filter = new CWindowMessageFilter(this);
    m_messageFilter.reset(filter);
    window->installEventFilter(filter);
    m_windowDestroyed =
        QObject::connect(window, &QObject::destroyed, filter, [this] { OnDestroy(); });

    AcquireIcons();
    InstallTooltipRelay();
    m_frameHeld = true;

    try {
        CreateFrameWindows(window);
    } catch (...) {
        // Whatever exists is laid out and torn down as usual; a missing area is skipped.
    }

    m_windowsCreated = true;
    QCoreApplication::postEvent(window, new QEvent(QEvent::LayoutRequest));
}

void CFdtActiveXImpl::CreateFrameWindows(QWidget* window) {
    m_controller.SetKeyboardGroupKey(m_keyboardGroupKey);
    m_controller.SetSplitter(&m_splitter);
    m_controller.SetActionArea(&m_actionArea);
    m_controller.SetIdentificationArea(&m_identificationArea);
    m_controller.SetStatusArea(&m_statusArea);
    m_controller.SetToolbarArea(&m_toolbarArea);
    m_controller.SetNavigationArea(&m_navigationArea);
    m_navigationArea.SetController(&m_controller);
    m_actionArea.SetController(&m_controller);
    m_toolbarArea.SetController(&m_controller);

    QWidget* splitter = m_splitter.Create(window);
    QWidget* tree = m_navigationArea.Create(splitter);
    m_statusArea.Create(window);
    m_statusArea.SetTextResource(&m_textProvider);
    m_toolbarArea.Create(window);
    m_toolbarArea.SetTextResource(&m_textProvider);
    m_identificationArea.Create(window);
    QWidget* actionArea = m_actionArea.Create(window);

    if (actionArea) RegisterTabWindow(m_keyboardGroupKey, kActionAreaMember, actionArea);
    if (tree) RegisterTabWindow(m_keyboardGroupKey, kTreeMember, tree);

    m_splitter.SetPane(CFdtSplitterWindow::kLeftPane, tree);
}

void CFdtActiveXImpl::OnDestroy() {
    m_windowsCreated = false;
    if (!m_frameHeld) return;
    m_frameHeld = false;

    // This may run inside the window's destroyed signal, through the very connection that
    // is cut here; the filter can go at once because nothing of it runs after this call.
    QObject::disconnect(m_windowDestroyed);
    if (m_window) m_window->removeEventFilter(m_messageFilter.get());
    m_messageFilter.reset();
    m_window = nullptr;

    UnregisterTabWindow(m_keyboardGroupKey, kActionAreaMember);
    UnregisterTabWindow(m_keyboardGroupKey, kTreeMember);
    try {
        m_controller.Shutdown();
    } catch (...) {
        // Teardown goes on: the shared icons and relay must be given back.
    }
    ReleaseIcons();
    ReleaseTooltipRelay();
}

void CFdtActiveXImpl::Layout() {
    if (!m_windowsCreated || !m_window) return;

    const int width = std::max(0, m_window->width());
    const int clientHeight = std::max(0, m_window->height());
    int remaining = clientHeight;
    // Each area takes its height from what the ones before it left over.
    auto take = [&remaining](int wanted) {
        const int height = std::clamp(wanted, 0, remaining);
        remaining -= height;
        return height;
    };

    const int statusHeight = take(m_statusArea.IsVisible() ? m_statusArea.GetHeight() : 0);
    const int toolbarHeight = take(m_toolbarArea.IsVisible() ? m_toolbarArea.GetHeight() : 0);
    const int actionHeight = take(m_actionArea.IsVisible() ? m_actionArea.GetHeight() : 0);
    const int identificationHeight = take(m_identificationArea.GetHeight());
    const int splitterHeight = remaining;

    int top = 0;
    if (QWidget* identification = m_identificationArea.GetWindow())
        identification->setGeometry(0, top, width, identificationHeight);
    top += identificationHeight;
    if (QWidget* toolbar = m_toolbarArea.GetWindow())
        toolbar->setGeometry(0, top, width, toolbarHeight);
    top += toolbarHeight;
    QWidget* splitter = m_splitter.GetWindow();
    if (splitter) splitter->setGeometry(0, top, width, splitterHeight);
    top += splitterHeight;
    if (QWidget* action = m_actionArea.GetWindow()) {
        action->setGeometry(0, top, width, actionHeight);
        action->repaint();
    }
    m_statusArea.Move(0, clientHeight - statusHeight, width, statusHeight, true);

    // Hiding and showing the splitter to repaint its panes would take the focus from the
    // tree or the view and make Qt ask for yet another layout; an update repaints them.
    if (splitter) {
        splitter->update();
        for (QWidget* pane : {m_splitter.GetPane(CFdtSplitterWindow::kLeftPane),
                              m_splitter.GetPane(CFdtSplitterWindow::kRightPane)}) {
            if (pane) pane->update();
        }
    }
}

void CFdtActiveXImpl::StartLayout() {
    Layout();

    if (m_window && m_splitter.GetWindow()) {
        const double ratio = m_controller.GetSplitterRatio();
        const int position = ratio == 0.0 ? m_controller.GetSplitterPosition()
                                          : static_cast<int>(ratio * m_window->width());
        m_splitter.SetSplitterPos(position);
        m_splitter.UpdateLayout();
    }

    QTreeWidget* tree = m_navigationArea.GetWindow();
    if (tree) {
        if (QTreeWidgetItem* first = tree->topLevelItem(0)) tree->setCurrentItem(first);
    }
    if (!m_controller.IsNavigationAreaHidden()) {
        if (tree) tree->setFocus();
        return;
    }
    // A hidden tree cannot take the focus, and Qt would hand it to the next widget it finds,
    // the OK button among them, where a Return exports at once: the active view gets it.
    // A view that put the focus where its user starts (a file name field) keeps it there.
    IApplicationView* view = m_controller.GetView(m_controller.GetActiveViewId());
    if (!view) return;
    QWidget* viewWindow = view->GetWindow();
    QWidget* focus = m_window ? m_window->focusWidget() : nullptr;
    if (focus && viewWindow && viewWindow->isAncestorOf(focus)) return;
    if (QWidget* stop = FirstTabStopIn(viewWindow)) stop->setFocus(Qt::OtherFocusReason);
}

}  // namespace tavrik
