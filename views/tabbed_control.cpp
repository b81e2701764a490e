#include "tavrik/views/tabbed_control.h"

#include "tavrik/views/application_view.h"
#include "tavrik/views/deferred_view.h"

#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabBar>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <utility>

namespace tavrik {

namespace {

// Refits bar and page when the panel changes size; it lives as the panel's child, and the
// control deletes it when it goes first.
class PanelResizeWatcher : public QObject {
public:
    PanelResizeWatcher(QWidget* panel, std::function<void()> onResize)
        : QObject(panel), m_onResize(std::move(onResize)) {
        panel->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt sends the resize event once the panel has its new size, so the callback can already
        // read it from rect(). Returning false below lets the panel handle the event as well.
        if (watched == parent() && event->type() == QEvent::Resize) m_onResize();
        return false;
    }

private:
    std::function<void()> m_onResize;
};

// Tells TabExtent which side of the size hint is the thickness of the strip: the height for tabs
// in a row, the width for tabs in a column.
bool IsHorizontal(QTabBar::Shape shape) {
    switch (shape) {
        case QTabBar::RoundedWest:
        case QTabBar::RoundedEast:
        case QTabBar::TriangularWest:
        case QTabBar::TriangularEast:
            return false;
        default:
            return true;
    }
}

enum class Side { Top, Bottom, Left, Right };

Side TabSide(QTabBar::Shape shape) {
    switch (shape) {
        case QTabBar::RoundedSouth:
        case QTabBar::TriangularSouth:
            return Side::Bottom;
        case QTabBar::RoundedWest:
        case QTabBar::TriangularWest:
            return Side::Left;
        case QTabBar::RoundedEast:
        case QTabBar::TriangularEast:
            return Side::Right;
        default:
            return Side::Top;
    }
}

// The first widget of the page that Tab would reach, or null.
QWidget* FirstTabStop(QWidget* page) {
    // The focus chain is a ring through the whole top-level window, so the walk ends when it comes
    // back to the page. Widgets outside the page are skipped rather than ending the search, as the
    // page's own may come after them.
    for (QWidget* widget = page->nextInFocusChain(); widget && widget != page;
         widget = widget->nextInFocusChain()) {
        if (!page->isAncestorOf(widget)) continue;
        // Testing the TabFocus bit also accepts StrongFocus and WheelFocus, which contain it.
        // Visibility is asked relative to the page, so the answer holds even while the panel
        // itself is not shown.
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() &&
            widget->isVisibleTo(page))
            return widget;
    }
    return nullptr;
}

bool HasFocusInside(QWidget* window) {
    if (!window) return false;
    // The top-level window remembers its focus widget even while another window is active, so the
    // answer does not depend on the application being in front.
    QWidget* focus = window->window()->focusWidget();
    return focus && (focus == window || window->isAncestorOf(focus));
}

void DestroyPage(std::unique_ptr<IApplicationView>& page) {
    if (!page) return;
    // The window first: while it exists it may still call into its view.
    if (QPointer<QWidget> window = page->GetWindow(); window) delete window.data();
    page.reset();
}

}  // namespace

CTabbedControl::~CTabbedControl() {
    QObject::disconnect(m_pickConnection);
    if (m_panelWatcher) delete m_panelWatcher.data();
    for (const QPointer<QObject>& shortcut : m_shortcuts)
        if (shortcut) delete shortcut.data();
    for (auto& page : m_pages) DestroyPage(page);
    m_pages.clear();
}

QTabBar* CTabbedControl::Create(QWidget* panel) {
    if (m_tabBar || !panel) return m_tabBar;
    m_panel = panel;
    m_font = QApplication::font("QMessageBox");
    m_tabBar = new QTabBar(panel);
    m_tabBar->setFont(m_font);
    m_tabBar->setFocusPolicy(Qt::TabFocus);
    m_tabBar->setDrawBase(true);
    // Each tab as wide as its caption, as in a tab widget; the base line runs on across the
    // rest of the row.
    m_tabBar->setExpanding(false);
    m_pickConnection = QObject::connect(m_tabBar, &QTabBar::currentChanged, m_tabBar,
                                        [this](int index) { OnTabPicked(index); });
    m_panelWatcher = new PanelResizeWatcher(panel, [this] { UpdateLayout(); });
    CreateShortcuts();
    UpdateLayout();
    m_tabBar->show();
    return m_tabBar;
}

IApplicationView* CTabbedControl::GetPage(int index) const {
    if (index < 0 || index >= GetPageCount()) return nullptr;
    return m_pages[static_cast<size_t>(index)].get();
}

int CTabbedControl::AddPage(const QString& caption, std::unique_ptr<IApplicationView> page) {
    // Checked here because AddPages would skip a null page silently, and the count less one would
    // then name an older page.
    if (!page) return -1;
    std::vector<NewPage> pages;
    pages.push_back({caption, std::move(page)});
    AddPages(std::move(pages));
    return GetPageCount() - 1;
}

void CTabbedControl::AddPages(std::vector<NewPage> pages) {
    std::vector<QString> captions;
    captions.reserve(pages.size());
    m_pages.reserve(m_pages.size() + pages.size());
    for (NewPage& added : pages) {
        if (!added.page) continue;
        if (QWidget* window = added.page->GetWindow()) {
            window->hide();
            window->setEnabled(false);
        }
        m_pages.push_back(std::move(added.page));
        captions.push_back(added.caption);
    }
    if (captions.empty()) return;
    InsertTabs(captions);
    // The container builds its first page when it is shown.
    if (m_current < 0) ShowPage(0, false);
    UpdateLayout();
}

void CTabbedControl::InsertTabs(const std::vector<QString>& captions) {
    if (!m_tabBar) return;
    // Inserting the first tab or hiding the current one changes the bar's selection; unblocked,
    // that would arrive in OnTabPicked as if the user had picked a tab.
    const QSignalBlocker blocker(m_tabBar);
    if (captions.size() == 1) {
        m_tabBar->addTab(captions.front());
        return;
    }
    // QTabBar measures every visible tab on each insertion, while a hidden tab costs it next
    // to nothing: all tabs stay hidden until the last one is in, and are measured once when
    // the bar is next laid out.
    const int before = m_tabBar->count();
    // With 3 tabs present and 2 to add, tabs 0 to 2 are hidden, 3 and 4 are hidden as they are
    // added, and then 0 to 4 are all made visible.
    for (int index = 0; index < before; ++index) m_tabBar->setTabVisible(index, false);
    for (const QString& caption : captions)
        m_tabBar->setTabVisible(m_tabBar->addTab(caption), false);
    for (int index = 0; index < m_tabBar->count(); ++index) m_tabBar->setTabVisible(index, true);
    // Hiding the current tab moved the bar's selection away from it.
    if (m_current >= 0) m_tabBar->setCurrentIndex(m_current);
}

void CTabbedControl::ShowPage(int index, bool build) {
    if (index < 0 || index >= GetPageCount() || index == m_current) return;
    const bool focusWasInside = HasFocusInside(m_currentWindow);
    if (m_currentWindow) {
        m_currentWindow->setEnabled(false);
        m_currentWindow->hide();
    }
    m_current = index;
    if (m_tabBar) {
        const QSignalBlocker blocker(m_tabBar);
        m_tabBar->setCurrentIndex(index);
    }
    IApplicationView* page = GetPage(index);
    m_currentWindow = page->GetWindow();
    if (!m_currentWindow) return;
    m_currentWindow->setEnabled(true);
    if (build) EnsureViewBuilt(page);
    m_currentWindow->setGeometry(GetPageArea());
    m_currentWindow->show();
    if (!focusWasInside) return;
    if (QWidget* first = FirstTabStop(m_currentWindow))
        first->setFocus(Qt::TabFocusReason);
    else if (m_tabBar)
        m_tabBar->setFocus(Qt::TabFocusReason);
}

void CTabbedControl::OnTabPicked(int index) {
    // Also drops the -1 that the bar reports when it has no current tab.
    if (index < 0 || index >= GetPageCount() || index == m_current) return;
    // Fetched before SelectPage, which changes what GetCurrentPage answers.
    IApplicationView* previous = GetCurrentPage();
    SelectPage(index);
    // The handler may react by changing pages itself; it sees the page the user picked.
    if (m_handler) m_handler->OnTabChanged(GetPage(index), previous);
    if (m_tabBar) m_tabBar->update();
}

void CTabbedControl::CreateShortcuts() {
    // Shift+Tab arrives as Backtab, with or without the Shift it came from.
    const std::pair<QList<QKeySequence>, int> keys[] = {
        {{QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}, 1},
        {{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
          QKeySequence(Qt::CTRL | Qt::Key_Backtab),
          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
          QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
         -1},
    };
    for (const auto& [sequences, step] : keys) {
        auto* shortcut = new QShortcut(m_panel);
        shortcut->setKeys(sequences);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, shortcut,
                         [this, step = step] { PickNeighbour(step); });
        m_shortcuts.emplace_back(shortcut);
    }
}

void CTabbedControl::PickNeighbour(int step) {
    if (!m_tabBar) return;
    const int count = m_tabBar->count();
    int index = m_current;
    for (int tried = 1; tried < count; ++tried) {
        index = (index + step + count) % count;
        if (m_tabBar->isTabEnabled(index) && m_tabBar->isTabVisible(index)) {
            // As a click on the tab, which tells the handler.
            m_tabBar->setCurrentIndex(index);
            return;
        }
    }
}

int CTabbedControl::TabExtent() const {
    // An empty bar takes no room, so the page area then loses only the spacing and the margins.
    if (!m_tabBar || m_tabBar->count() == 0) return 0;
    const QSize hint = m_tabBar->sizeHint();
    return IsHorizontal(m_tabBar->shape()) ? hint.height() : hint.width();
}

QRect CTabbedControl::GetPageArea() const {
    if (!m_panel) return QRect();
    const QRect client = m_panel->rect();
    // For a panel of 200 by 100 with a tab row 24 high on top, the top inset is 24 + 5 = 29 and
    // the others are 3, giving a page area at (3, 29) of 194 by 68.
    const int tabs = TabExtent() + kExtraSpacing;
    int left = kMargin;
    int top = kMargin;
    int right = kMargin;
    int bottom = kMargin;
    switch (m_tabBar ? TabSide(m_tabBar->shape()) : Side::Top) {
        case Side::Top:
            top = tabs;
            break;
        case Side::Bottom:
            bottom = tabs;
            break;
        case Side::Left:
            left = tabs;
            break;
        case Side::Right:
            right = tabs;
            break;
    }
    // A panel smaller than its insets gives a width or height of 0 instead of a negative one.
    return QRect(client.left() + left, client.top() + top,
                 std::max(0, client.width() - left - right),
                 std::max(0, client.height() - top - bottom));
}

void CTabbedControl::UpdateLayout() {
    if (!m_panel || !m_tabBar) return;
    const QRect client = m_panel->rect();
    const int extent = TabExtent();
    switch (TabSide(m_tabBar->shape())) {
        case Side::Top:
            m_tabBar->setGeometry(client.left(), client.top(), client.width(), extent);
            break;
        case Side::Bottom:
            // QRect::bottom() is top + height - 1, hence the + 1: in a panel 100 high, a bar of 24
            // starts at 99 + 1 - 24 = 76. The right side below works the same way with right().
            m_tabBar->setGeometry(client.left(), client.bottom() + 1 - extent, client.width(),
                                  extent);
            break;
        case Side::Left:
            m_tabBar->setGeometry(client.left(), client.top(), extent, client.height());
            break;
        case Side::Right:
            m_tabBar->setGeometry(client.right() + 1 - extent, client.top(), extent,
                                  client.height());
            break;
    }
    // Only the shown page is refitted; the hidden ones get their geometry in SelectPage when their
    // turn comes.
    if (m_currentWindow) m_currentWindow->setGeometry(GetPageArea());
}

}  // namespace tavrik
