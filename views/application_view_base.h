// The base of every plain application view: a panel built from a dialog template that
// owns a set of controls, feeds them the control data the DTM delivers by tag, shows their
// tooltips, answers help requests and sums up their indicator states for the navigation tree.
//
// The view is a plain object; its window is the panel that CreateDialogFromTemplate builds,
// owned by the widget tree (the controller's DestroyView deletes it before the view). That
// panel is at once the window the controller places in the right-hand pane, the parent of
// every control window and the client area the layout managers measure in: it scrolls in
// place with two scroll bars of its own (children move with the content), so control
// positions stay in the panel's own coordinates at the scroll origin.
//
// Child notifications need no relay here: every Qt widget handles its own signals, so there
// is nothing for the view to hand back to the control that sent it.
#pragma once

#include "tavrik/common/auto_flag.h"
#include "tavrik/common/private_export.h"
#include "tavrik/controller/balloon_tooltip.h"
#include "tavrik/controller/tooltip_relay.h"
#include "tavrik/controls/fdt_control.h"
#include "tavrik/model/ui_controller.h"
#include "tavrik/views/application_view.h"
#include "tavrik/views/application_view_layout.h"
#include "tavrik/views/deferred_view.h"
#include "tavrik/views/layout_item.h"
#include "tavrik/views/layout_manager.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace tavrik {

class ITextResource;

// The non-template parts of CApplicationViewBase, which the views of a component (the export
// component's file browse view) reach from their own library.
class TAVRIK_UI_PRIVATE_EXPORT CApplicationViewCommon {
public:
    using ControlMap = std::map<int, std::unique_ptr<IFdtControl>>;

    // The template's panel with its scroller and help key handling; null for an unknown id.
    static QWidget* CreateViewPanel(int templateId, QWidget* parent);
    static void SetViewPanelScrollSize(QWidget* panel, int width, int height);
    // The handler runs on F1 anywhere inside the panel; an empty one switches help off.
    static void SetViewPanelHelpHandler(QWidget* panel, std::function<void()> handler);
    // The controls whose windows the panel scrolls into sight together when the keyboard
    // reaches one of them; null before the map goes.
    static void SetViewPanelControls(QWidget* panel, const ControlMap* controls);

    // The major version of the installed web browser component; 0 when unknown.
    static quint32 ReadBrowserMajorVersion();
    // Rich text that shows `text` literally and wraps it at 300 pixels.
    static QString ToolTipMarkup(const QString& text);

    // Hands every control, in id order, the first ControlData element whose tag attribute
    // equals the control's tag. Text that is not XML changes nothing.
    static void ApplyControlData(const QString& controlDataXml, const ControlMap& controls);
    static QString BuildControlList(int viewId, const ControlMap& controls);
    // The highest IndicatorState of the controls mapped to the code the navigation tree shows.
    static int AggregateIndicatorCode(const ControlMap& controls);

    // The views whose controls wait to be made, with their panels, for
    // BuildDeferredViewsWithin; a view leaves the list once built or gone.
    static void AddDeferredView(IDeferredView* view, QWidget* panel);
    static void RemoveDeferredView(IDeferredView* view);
};

enum class ViewTooltipStyle { None, Plain, Balloon };

// TView is the concrete view class, kTemplateId the id of its panel template.
template <typename TView, int kTemplateId>
class CApplicationViewBase : public IApplicationView,
                             public IApplicationViewLayout,
                             public IDeferredView {
public:
    static constexpr int kPanelTemplateId = kTemplateId;

    CApplicationViewBase() = default;
    CApplicationViewBase(const CApplicationViewBase&) = delete;
    CApplicationViewBase& operator=(const CApplicationViewBase&) = delete;

    ~CApplicationViewBase() override {
        // A dead view must not stay in the relay: its holder address could come back with
        // the next view and refuse that one's registration.
        if (m_active) UnregisterTooltipWindow(&m_tooltip);
        if (m_build) CApplicationViewCommon::RemoveDeferredView(this);
        if (m_window) {
            CApplicationViewCommon::SetViewPanelHelpHandler(m_window, {});
            CApplicationViewCommon::SetViewPanelControls(m_window, nullptr);
        }
        m_tooltip = ViewTooltipStyle::None;
        for (auto& [id, control] : m_controls) {
            if (control) control->Destroy();
        }
        m_controls.clear();
        m_layoutManager.reset();
    }

    // Builds the panel as a child of `parent` and initialises it; a second call answers the
    // existing panel. Null when the template is unknown.
    QWidget* Create(QWidget* parent) {
        if (m_window) return m_window;
        m_window = CApplicationViewCommon::CreateViewPanel(kTemplateId, parent);
        if (!m_window) return nullptr;
        CApplicationViewCommon::SetViewPanelHelpHandler(m_window, [this] { OnHelp(); });
        CApplicationViewCommon::SetViewPanelControls(m_window, &m_controls);
        OnInitDialog();
        if (m_tooltip == ViewTooltipStyle::None) {
            m_tooltip = CApplicationViewCommon::ReadBrowserMajorVersion() >= 5
                            ? ViewTooltipStyle::Balloon
                            : ViewTooltipStyle::Plain;
        }
        SetBalloonToolTips(m_window, m_tooltip == ViewTooltipStyle::Balloon);
        return m_window;
    }

    // IApplicationView
    int GetViewId() override { return m_viewId; }
    QWidget* GetWindow() override { return m_window.data(); }
    bool IsActive() override { return m_active; }
    void Activate() override {
        if (m_active) return;
        m_active = true;
        RegisterTooltipWindow(m_window.data(), &m_tooltip);
    }
    void Deactivate() override {
        if (!m_active) return;
        UnregisterTooltipWindow(&m_tooltip);
        m_active = false;
    }
    void SetViewData(const QString& controlDataXml) override {
        // Kept whole and applied in order once the controls exist: a later text for a tag
        // then wins as it would have. A view given more than a few texts before it is shown
        // (a DTM pushing values again and again) makes its controls instead of keeping them all.
        if (m_build && m_pendingData.size() < kMostPendingData &&
            m_pendingChars + controlDataXml.size() <= kMostPendingChars) {
            m_pendingData.push_back(controlDataXml);
            m_pendingChars += controlDataXml.size();
            return;
        }
        EnsureBuilt();
        // Every control whose state changes asks for the view's state again; summed up once
        // at the end, applying data stays linear in the number of controls. The controller
        // hears of the final state, which is all it keeps.
        {
            const CAutoFlag applying(m_applyingData);
            CApplicationViewCommon::ApplyControlData(controlDataXml, m_controls);
        }
        if (std::exchange(m_indicatorPending, false)) UpdateIndicatorState();
    }
    void SetController(IUIController* controller) override { m_controller = controller; }
    void SetToolTip(QWidget* controlWindow, const QString& text) override {
        if (!controlWindow) return;
        controlWindow->setToolTip(CApplicationViewCommon::ToolTipMarkup(text));
    }
    void RemoveToolTip(QWidget* controlWindow) override {
        // Setting even an empty tip sends the window an event.
        if (!controlWindow || controlWindow->toolTip().isEmpty()) return;
        controlWindow->setToolTip(QString());
    }
    void UpdateIndicatorState() override {
        if (!m_controller) return;
        if (m_applyingData) {
            m_indicatorPending = true;
            return;
        }
        const int code = CApplicationViewCommon::AggregateIndicatorCode(m_controls);
        if (code == m_indicator) return;
        m_indicator = code;
        m_controller->NotifyViewStateChanged(m_viewId);
    }
    int GetIndicatorState() override { return m_indicator; }
    void UpdateUI(int /*kind*/, const QString& /*xml*/) override {}
    QString GetControlList() override {
        EnsureBuilt();
        return CApplicationViewCommon::BuildControlList(m_viewId, m_controls);
    }
    void OnUserLevelChanged() override {
        for (auto& [id, control] : m_controls) control->RefreshEnabledState();
    }

    // IApplicationViewLayout
    ILayoutManager* GetLayoutManager() override { return m_layoutManager.get(); }
    void SetLayoutManager(std::unique_ptr<ILayoutManager> manager) override {
        m_layoutManager = std::move(manager);
    }
    void SetScrollSize(int width, int height) override {
        if (!m_window) return;
        CApplicationViewCommon::SetViewPanelScrollSize(m_window, width, height);
    }

    void SetViewId(int viewId) { m_viewId = viewId; }

    // Files the control under its id, hands it to the layout manager and gives it the view
    // id. Answers null when the control was filed (the view owns it now); answers the control
    // back, untouched, when the id is already taken, so that the caller still owns it.
    [[nodiscard]] std::unique_ptr<IFdtControl> AddControl(std::unique_ptr<IFdtControl> control) {
        if (!control) return nullptr;
        const int id = control->GetControlId();
        if (m_controls.count(id)) return control;
        IFdtControl* filed = control.get();
        m_controls.emplace(id, std::move(control));
        if (m_layoutManager) {
            try {
                m_layoutManager->AddItem(dynamic_cast<ILayoutItem*>(filed));
            } catch (...) {
                // A manager that cannot take the item leaves it where the factory put it.
            }
        }
        filed->SetViewId(m_viewId);
        return nullptr;
    }
    // IDeferredView
    bool IsBuilt() const override { return !m_build; }
    void EnsureBuilt() override {
        if (!m_build) return;
        CApplicationViewCommon::RemoveDeferredView(this);
        const std::function<void()> build = std::exchange(m_build, nullptr);
        build();
        m_pendingChars = 0;
        for (const QString& data : std::exchange(m_pendingData, {})) SetViewData(data);
        UpdateIndicatorState();
    }
    // The controls are made by `build` when the view is first shown or a control is asked
    // for; until then the view is an empty panel. Called before any control is added.
    void DeferBuild(std::function<void()> build) {
        if (!build) return;
        if (!m_build) CApplicationViewCommon::AddDeferredView(this, m_window.data());
        m_build = std::move(build);
    }

    // The filed control with that id, or null; a view not built yet is built first.
    IFdtControl* GetControl(int controlId) const {
        const_cast<CApplicationViewBase*>(this)->EnsureBuilt();
        const auto it = m_controls.find(controlId);
        return it == m_controls.end() ? nullptr : it->second.get();
    }

    IUIController* GetController() const { return m_controller; }
    // Set by the layout description parser; not owned.
    void SetTextResource(ITextResource* textResource) { m_textResource = textResource; }
    ITextResource* GetTextResource() const { return m_textResource; }
    // What a help request inside the panel reports along with the view id.
    void SetHelpContextId(quint32 helpContextId) { m_helpContextId = helpContextId; }
    quint32 GetHelpContextId() const { return m_helpContextId; }

    // The tooltip style chosen when the panel was initialised (None before).
    ViewTooltipStyle GetTooltipStyle() const { return m_tooltip; }
    // The key under which the view registers with the tooltip relay.
    const void* GetTooltipHolder() const { return &m_tooltip; }

protected:
    // Runs once, right after the panel exists and before the tooltips are set up.
    virtual void OnInitDialog() {}
    // A help request inside the panel.
    virtual void OnHelp() {
        if (m_controller) m_controller->ShowHelp(m_viewId, m_helpContextId);
    }
    const CApplicationViewCommon::ControlMap& GetControls() const {
        const_cast<CApplicationViewBase*>(this)->EnsureBuilt();
        return m_controls;
    }

private:
    QPointer<QWidget> m_window;
    // Qt shows tooltips per widget, so the "tooltip window" is only its style, which the
    // panel's tooltips are shown in; the field's address is the view's key in the relay.
    ViewTooltipStyle m_tooltip = ViewTooltipStyle::None;
    IUIController* m_controller = nullptr;
    int m_viewId = 0;
    std::unique_ptr<ILayoutManager> m_layoutManager;
    ITextResource* m_textResource = nullptr;
    CApplicationViewCommon::ControlMap m_controls;
    bool m_active = false;
    int m_indicator = 0;
    quint32 m_helpContextId = 0;
    bool m_applyingData = false;
    bool m_indicatorPending = false;
    // Set while the controls wait to be made, with the control data given meanwhile.
    static constexpr size_t kMostPendingData = 32;
    static constexpr qsizetype kMostPendingChars = 4 * 1024 * 1024;
    std::function<void()> m_build;
    std::vector<QString> m_pendingData;
    qsizetype m_pendingChars = 0;
};

}  // namespace tavrik
