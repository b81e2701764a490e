// The tab strip of a tabbed container: one tab per page, the pages owned here and shown one
// at a time inside the page area. A tab the user picks selects its page and tells the
// ITabChangedHandler; selections made by code tell nobody.
//
// Qt draws a tab strip as a bar of tabs only, so the strip is the bar along the tab side of
// the container's panel plus the rest of that panel: its client rectangle is the panel's,
// and the pages (children of the panel) are fitted into the page area inside it.
#pragma once

#include <QFont>
#include <QMetaObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTabBar>

#include <memory>
#include <vector>

class QWidget;

namespace tavrik {

class IApplicationView;

class ITabChangedHandler {
public:
    virtual ~ITabChangedHandler() = default;
    // Either page may be null.
    virtual void OnTabChanged(IApplicationView* newPage, IApplicationView* oldPage) = 0;
};

class CTabbedControl {
public:
    static constexpr int kMargin = 3;
    static constexpr int kExtraSpacing = 5;

    CTabbedControl() = default;
    // Deletes every page, each page's window first.
    ~CTabbedControl();
    CTabbedControl(const CTabbedControl&) = delete;
    CTabbedControl& operator=(const CTabbedControl&) = delete;

    // Creates the tab bar as a visible child of `panel` that takes part in Tab navigation and
    // keeps bar and current page fitted to the panel; a second call answers the same bar.
    QTabBar* Create(QWidget* panel);
    QTabBar* GetWindow() const { return m_tabBar; }
    void SetTabChangedHandler(ITabChangedHandler* handler) { m_handler = handler; }

    struct NewPage {
        QString caption;
        std::unique_ptr<IApplicationView> page;
    };

    // Hides and disables the page's window and appends a tab; the first page is selected
    // (without telling the handler). Answers the page's index, -1 for a null page.
    int AddPage(const QString& caption, std::unique_ptr<IApplicationView> page);
    // AddPage for each page in order (null ones are skipped), with one layout of the tab
    // bar for all of them: adding them one by one costs the square of the tab count.
    void AddPages(std::vector<NewPage> pages);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    IApplicationView* GetPage(int index) const;
    // -1 and null while there is no page.
    int GetCurrentIndex() const { return m_current; }
    IApplicationView* GetCurrentPage() const { return GetPage(m_current); }

    // Shows page `index` in the page area in place of the current one, its controls made
    // first if it has not shown them before; the keyboard focus follows when it was inside
    // the old page. Nothing for an invalid or the current index.
    void SelectPage(int index) { ShowPage(index, true); }
    // What picking a tab does: select its page, tell the handler, repaint.
    void OnTabPicked(int index);
    // Picks the next enabled tab after the current one (step 1) or before it (-1), from the
    // last round to the first and back, as Ctrl+Tab, Ctrl+PageDown and their reverses do
    // wherever the focus is inside the container.
    void PickNeighbour(int step);

    // The panel's rectangle less the tab rows and the extra spacing on the tab side and the
    // margin on the others.
    QRect GetPageArea() const;
    // The font of horizontal tabs; the bar turns it for vertical ones itself.
    const QFont& GetFont() const { return m_font; }

private:
    // SelectPage; `build` false leaves a page that defers its controls without them (the
    // first page of a container that is not shown yet).
    void ShowPage(int index, bool build);
    void InsertTabs(const std::vector<QString>& captions);
    void CreateShortcuts();
    void UpdateLayout();
    int TabExtent() const;

    std::vector<std::unique_ptr<IApplicationView>> m_pages;
    int m_current = -1;
    QPointer<QWidget> m_currentWindow;
    QFont m_font;
    ITabChangedHandler* m_handler = nullptr;
    QPointer<QWidget> m_panel;
    QPointer<QTabBar> m_tabBar;
    QPointer<QObject> m_panelWatcher;
    // Children of the panel; deleted here when the control goes first, since they call it.
    std::vector<QPointer<QObject>> m_shortcuts;
    QMetaObject::Connection m_pickConnection;
};

}  // namespace tavrik
