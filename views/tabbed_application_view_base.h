// The base of a tabbed container: a panel whose tab strip shows one page (itself a view) at a
// time. The container stands for its current page towards the controller: control data,
// updates and the control list go to that page, and showing a page announces the page's view
// id with a view activated event. Pages are owned by the container's tab strip.
#pragma once

#include "tavrik/views/application_view.h"
#include "tavrik/views/deferred_view.h"
#include "tavrik/views/tabbed_control.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace tavrik {

class IUIController;
class ITextResource;

// A container never defers anything itself: building it builds its current page.
class CTabbedApplicationViewBase : public IApplicationView,
                                   public ITabChangedHandler,
                                   public IDeferredView {
public:
    explicit CTabbedApplicationViewBase(int templateId);
    ~CTabbedApplicationViewBase() override;
    CTabbedApplicationViewBase(const CTabbedApplicationViewBase&) = delete;
    CTabbedApplicationViewBase& operator=(const CTabbedApplicationViewBase&) = delete;

    // Builds the panel and its tab strip as a child of `parent`; a second call answers the
    // existing panel. Null when the template is unknown.
    QWidget* Create(QWidget* parent);

    // IApplicationView
    int GetViewId() override { return m_viewId; }
    QWidget* GetWindow() override { return m_window.data(); }
    bool IsActive() override { return m_active; }
    void Activate() override;
    void Deactivate() override;
    void SetViewData(const QString& controlDataXml) override;
    void SetController(IUIController* controller) override { m_controller = controller; }
    void SetToolTip(QWidget* controlWindow, const QString& text) override;
    void RemoveToolTip(QWidget* controlWindow) override;
    void UpdateIndicatorState() override;
    // The highest of the pages' states, 0 without pages.
    int GetIndicatorState() override;
    void UpdateUI(int kind, const QString& xml) override;
    // The current page's list; without pages the container's own, empty one.
    QString GetControlList() override;
    void OnUserLevelChanged() override;

    // IDeferredView: whether the current page has its controls; makes them.
    bool IsBuilt() const override;
    void EnsureBuilt() override;

    // ITabChangedHandler: deactivates the old page, activates the new one and announces it.
    void OnTabChanged(IApplicationView* newPage, IApplicationView* oldPage) override;

    // Appends a page under that caption (the container owns it from here on); answers its
    // index, -1 for a null page.
    int AddPage(const QString& caption, std::unique_ptr<IApplicationView> page);
    // AddPage for many pages at a cost that grows with their number, not its square.
    void AddPages(std::vector<CTabbedControl::NewPage> pages) { m_tabs.AddPages(std::move(pages)); }
    // Also names the panel "view<VIEWID>" and the tab bar "tabs<VIEWID>".
    virtual void SetViewId(int viewId);

    IUIController* GetController() const { return m_controller; }
    void SetTextResource(ITextResource* textResource) { m_textResource = textResource; }
    ITextResource* GetTextResource() const { return m_textResource; }
    // What a help request on the container itself (its tab bar) reports with the view id.
    void SetHelpContextId(quint32 helpContextId) { m_helpContextId = helpContextId; }
    quint32 GetHelpContextId() const { return m_helpContextId; }
    CTabbedControl& GetTabbedControl() { return m_tabs; }

protected:
    // A help request inside the panel that no page answered.
    virtual void OnHelp();

private:
    void NameWindows();

    const int m_templateId;
    QPointer<QWidget> m_window;
    IUIController* m_controller = nullptr;
    bool m_active = false;
    int m_viewId = 0;
    ITextResource* m_textResource = nullptr;
    quint32 m_helpContextId = 0;
    // Last: the pages go before anything they might still reach.
    CTabbedControl m_tabs;
};

}  // namespace tavrik
