#include "tavrik/controller/keyboard_navigation.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <map>

namespace tavrik {
namespace {

constexpr unsigned int kMemberCount = 5;

using Group = std::array<QPointer<QWidget>, kMemberCount>;

struct TabStops {
    QWidget* first = nullptr;
    QWidget* last = nullptr;
};

// What Qt itself would stop at when tabbing.
bool IsTabStop(const QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() && widget->isVisible() &&
           widget->isEnabled();
}

// The first and last tab stops of the member in focus-chain order; the member itself
// counts, so that a tree or list registered on its own is reachable.
TabStops FindTabStops(QWidget* member) {
    TabStops stops;
    QWidget* widget = member;
    do {
        if ((widget == member || member->isAncestorOf(widget)) && IsTabStop(widget)) {
            if (!stops.first) stops.first = widget;
            stops.last = widget;
        }
        widget = widget->nextInFocusChain();
    } while (widget && widget != member);
    return stops;
}

// The tab stop to focus in the next (or previous) member that can take the focus, looking
// once around the group; the member itself comes last, so a lone area wraps inside itself.
QWidget* FindNeighbourStop(const Group& group, unsigned int member, bool backward) {
    for (unsigned int step = 1; step <= kMemberCount; ++step) {
        const unsigned int index = backward ? (member + kMemberCount - step) % kMemberCount
                                            : (member + step) % kMemberCount;
        QWidget* window = group[index];
        if (!window || !window->isVisible()) continue;
        const TabStops stops = FindTabStops(window);
        if (!stops.first) continue;
        return backward ? stops.last : stops.first;
    }
    return nullptr;
}

}  // namespace

QWidget* FirstTabStopIn(QWidget* window) {
    if (!window) return nullptr;
    QWidget* widget = window;
    do {
        if ((widget == window || window->isAncestorOf(widget)) &&
            (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() &&
            widget->isEnabled() && (widget == window || widget->isVisibleTo(window)))
            return widget;
        widget = widget->nextInFocusChain();
    } while (widget && widget != window);
    return nullptr;
}

namespace {

class CKeyboardFilter;

struct Registry {
    std::map<KeyboardGroupKey, Group> groups;
    // A child of the application; kept once made and only installed while groups exist.
    QPointer<CKeyboardFilter> filter;
    bool installed = false;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// Moves the focus across area boundaries; everything inside an area is left to Qt.
bool HandleKey(QWidget* target, const QKeyEvent* event) {
    const int key = event->key();
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab) return false;
    if (event->modifiers() & Qt::ControlModifier) return false;
    // A key the focus widget left unaccepted travels on to its parents; only its first
    // delivery counts.
    if (QWidget* focus = QApplication::focusWidget(); focus && focus != target) return false;
    const bool backward = key == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);

    for (const auto& [groupKey, group] : TheRegistry().groups) {
        for (unsigned int member = 0; member < kMemberCount; ++member) {
            QWidget* window = group[member];
            if (!window || (window != target && !window->isAncestorOf(target))) continue;
            const TabStops stops = FindTabStops(window);
            QWidget* boundary = backward ? stops.first : (stops.last ? stops.last : stops.first);
            if (target != boundary) return false;
            QWidget* next = FindNeighbourStop(group, member, backward);
            if (!next) return false;
            next->setFocus(backward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

class CKeyboardFilter : public QObject {
public:
    explicit CKeyboardFilter(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        return HandleKey(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
    }
};

bool InstallFilter() {
    Registry& registry = TheRegistry();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    if (!registry.filter) {
        registry.filter = new CKeyboardFilter(app);
        registry.installed = false;
    }
    if (!registry.installed) {
        app->installEventFilter(registry.filter);
        registry.installed = true;
    }
    return true;
}

void RemoveFilter() {
    Registry& registry = TheRegistry();
    if (registry.installed && registry.filter) {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(registry.filter);
    }
    registry.installed = false;
}

}  // namespace

bool RegisterTabWindow(KeyboardGroupKey key, unsigned int member, QWidget* window) {
    if (member >= kMemberCount) return false;
    if (!InstallFilter()) return false;
    TheRegistry().groups[key][member] = window;
    return true;
}

void UnregisterTabWindow(KeyboardGroupKey key, unsigned int member) {
    if (member >= kMemberCount) return;
    Registry& registry = TheRegistry();
    const auto found = registry.groups.find(key);
    if (found == registry.groups.end()) return;
    Group& group = found->second;
    group[member] = nullptr;
    const bool anyAlive =
        std::any_of(group.begin(), group.end(),
                    [](const QPointer<QWidget>& window) { return !window.isNull(); });
    if (!anyAlive) registry.groups.erase(found);
    if (registry.groups.empty()) RemoveFilter();
}

bool IsKeyboardFilterInstalled() {
    const Registry& registry = TheRegistry();
    return registry.installed && registry.filter;
}

}  // namespace tavrik
