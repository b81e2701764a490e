/*
 * Fills a tree widget whose items stand for views, and turns selections, right clicks and F1 into
 * calls on the controller or the menu handler. Two maps share the bookkeeping: one finds an item's
 * insertion key, the other holds the entry under that key, and both must change together. For
 * indicators, a state is mapped to an image position, which is stored on the item and drawn only
 * while the image list is attached. Create has to come before items are added, and a controller
 * must be set before a selection can activate anything.
 */
#include "tavrik/controller/navigation_area_impl.h"

#include "tavrik/common/com.h"
#include "tavrik/common/xml.h"
#include "tavrik/controller/resource_library.h"
#include "tavrik/model/ui_controller.h"
#include "tavrik/model/value_conversion.h"
#include "tavrik/views/application_view.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <algorithm>
#include <functional>
#include <limits>

namespace tavrik {

namespace {

// The image-list position an item was given, kept beside its entry pointer.
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kIconSize = 16;

// Row order decides image positions: ResetIcons appends the rows in turn, so states 0, 5, 1, 3 and
// 4 land on images 0 to 4. State 3, for example, gets image 3, which is icon 31.
struct StateIcon {
    quint32 state;
    quint32 iconId;
};
// State 0 first: AddIcon keeps it at image 0, the image every new item starts with.
constexpr StateIcon kStateIcons[] = {{0, 34}, {5, 29}, {1, 16}, {3, 31}, {4, 30}};

// F1 in the tree is a help request for the navigation area.
class HelpKeyWatcher : public QObject {
public:
    // The watched widget becomes the QObject parent, so the watcher dies with it at the latest.
    // The callback may be tied to a shorter-lived object, whose owner must then delete the watcher
    // first.
    HelpKeyWatcher(QWidget* watched, std::function<void()> onHelp)
        : QObject(watched), m_onHelp(std::move(onHelp)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the key is compared, so F1 with a modifier counts too. Without a callback the key
        // press passes on like any other event.
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 && m_onHelp) {
            m_onHelp();
            // True ends the event here, so the tree never handles this F1 itself.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onHelp;
};

// A point on no screen is brought back horizontally into the nearest screen's work area,
// so that the menu does not open out of sight.
QPoint ClampToNearestScreen(const QPoint& point) {
    if (QGuiApplication::screenAt(point)) return point;
    QScreen* nearest = nullptr;
    qint64 nearestDistance = std::numeric_limits<qint64>::max();
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        // The distance along an axis is 0 when the point lies within the screen's span. For a
        // screen covering x 0 to 1919 and y 0 to 1079, the point (2000, 500) gives dx 81, dy 0 and
        // a squared distance of 6561. The squares are taken in 64 bits, where far-off coordinates
        // do not overflow.
        const qint64 dx = std::max({area.left() - point.x(), 0, point.x() - area.right()});
        const qint64 dy = std::max({area.top() - point.y(), 0, point.y() - area.bottom()});
        const qint64 distance = dx * dx + dy * dy;
        // The strict comparison keeps the earlier screen when two are equally near.
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = screen;
        }
    }
    if (!nearest) return point;
    const QRect work = nearest->availableGeometry();
    // With a work area as wide as that screen, x 2000 becomes 1919, while y stays as it was.
    return QPoint(std::clamp(point.x(), work.left(), work.right()), point.y());
}

}  // namespace

CNavigationArea::CNavigationArea() = default;

CNavigationArea::~CNavigationArea() {
    // The tree may outlive us inside its parent; its signals must not reach a dead area.
    DisconnectTree();
}

// A repeated call while the tree exists returns that tree and ignores the new parent.
QWidget* CNavigationArea::Create(QWidget* parent) {
    if (m_tree) return m_tree;
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(QStringLiteral("navigationTree"));
    tree->setAccessibleName(QCoreApplication::translate("CNavigationArea", "Navigation"));
    tree->setColumnCount(1);
    // Hidden, the header still heads the one column for a screen reader, which would read
    // the column's number ("1"); it reads what the tree is instead.
    tree->setHeaderLabel(tree->accessibleName());
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setIconSize(QSize(kIconSize, kIconSize));
    tree->setFocusPolicy(Qt::StrongFocus);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree = tree;

    // The tree is the context object, so the connection ends with the tree. The lambda also
    // captures the area, which is why the handle is kept for DisconnectTree. An emptied selection
    // is ignored and leaves the active view alone.
    m_treeConnections.append(
        QObject::connect(tree, &QTreeWidget::itemSelectionChanged, tree, [this, tree] {
            const QList<QTreeWidgetItem*> selected = tree->selectedItems();
            if (!selected.isEmpty()) OnSelectionChanged(selected.first());
        }));
    // The requested position is in viewport coordinates for a scrolling view, so it is the
    // viewport that maps it to the screen. OnRightClick maps it back to find the item.
    m_treeConnections.append(QObject::connect(
        tree, &QWidget::customContextMenuRequested, tree,
        [this, tree](const QPoint& pos) { OnRightClick(tree->viewport()->mapToGlobal(pos)); }));
    auto* helpWatcher = new HelpKeyWatcher(tree, [this] { OnHelpRequest(); });
    m_helpWatcher = helpWatcher;

    // This empties the image list first, so icons added through AddIcon before Create are lost.
    ResetIcons();
    // A child added to a parent that is already visible stays hidden until it is shown. Without a
    // parent the tree would open as a window of its own, so it is left hidden.
    if (parent) tree->show();
    return tree;
}

QTreeWidget* CNavigationArea::GetWindow() const {
    return m_tree;
}

void CNavigationArea::SetController(IUIController* controller) {
    m_controller = controller;
}

void CNavigationArea::SetViewState(quint32 viewId, quint32 state) {
    if (m_indicatorMode != 1 || !Tree()) return;
    // Several items may point at the same view, so the loop goes on after a match, unlike
    // FindItemByViewId, which stops at the first.
    for (auto& [key, entry] : m_entries) {
        if (entry->viewId != viewId) continue;
        entry->state = state;
        SetItemImage(entry->item, m_iconMapping.GetImage(state));
    }
}

void CNavigationArea::UpdateUI(int, const QString&) {}

void CNavigationArea::ExpandAll() {
    QTreeWidget* tree = Tree();
    if (!tree) return;
    // value(0) gives null for an empty selection. Expanding moves rows about, so the selected item
    // is scrolled back into view afterwards.
    QTreeWidgetItem* selected = tree->selectedItems().value(0);
    tree->expandAll();
    if (selected) tree->scrollToItem(selected);
}

void CNavigationArea::CollapseAll() {
    if (QTreeWidget* tree = Tree()) tree->collapseAll();
}

void CNavigationArea::SetIndicatorMode(int mode) {
    if (mode == m_indicatorMode) return;
    m_indicatorMode = mode;
    switch (mode) {
        case 0:
            // Stored image positions survive; the redraw only clears the icons because the list is
            // detached.
            m_imageListAttached = false;
            ShowAllItemImages();
            break;
        case 1:
            // The flag has to be set before the reset, since each item is redrawn as its image is
            // set. Every item starts from the state 0 image until SetViewState changes it; the
            // entries' stored states are not touched.
            m_imageListAttached = true;
            ResetAllItemImages();
            break;
        case 2:
            m_imageListAttached = true;
            RecomputeAllRoots();
            ShowAllItemImages();
            break;
        default:
            ResetAllItemImages();
            m_imageListAttached = false;
            ShowAllItemImages();
            break;
    }
}

void CNavigationArea::UpdateViewIndicator(int viewId) {
    if (m_indicatorMode != 2 || !Tree()) return;
    TreeItem item = FindItemByViewId(quint32(viewId));
    // A view without an item of its own has no root to start from, so the whole tree is worked out
    // again.
    if (!item) {
        RecomputeAllRoots();
        return;
    }
    while (item->parent()) item = item->parent();
    // The walk starts at the root because a change deep down can raise or lower the state of every
    // ancestor.
    RecomputeState(item, true);
}

void CNavigationArea::DeleteAllItems() {
    // The maps are emptied first, so a selection signal raised while the tree clears finds no
    // entry and activates nothing.
    m_entries.clear();
    m_keyByItem.clear();
    if (m_tree) m_tree->clear();
}

bool CNavigationArea::DeleteItem(TreeItem item) {
    if (!Tree() || !IsOurItem(item)) return false;
    if (item->childCount() > 0) return false;
    // The entry goes before the item, because the item's pointer is the key to it and deleting the
    // item frees what the entry points at.
    RemoveEntry(item);
    delete item;
    return true;
}

NavigationEntry* CNavigationArea::AddItem(quint32 viewId, const QString& label, TreeItem parent,
                                          TreeItem insertAfter) {
    QTreeWidget* tree = Tree();
    if (!tree) return nullptr;
    if (parent && !IsOurItem(parent)) return nullptr;

    QTreeWidgetItem* container = parent ? parent : tree->invisibleRootItem();
    // Appending is the default. An insertAfter item counts only if it is a child of the same
    // parent: after the child at index 1 the new item gets index 2, while an item from another
    // branch is ignored. Root items report a null parent, which matches a null parent argument.
    int position = container->childCount();
    if (insertAfter && IsOurItem(insertAfter) && insertAfter->parent() == parent)
        position = container->indexOfChild(insertAfter) + 1;

    auto* item = new QTreeWidgetItem();
    item->setText(0, label);
    container->insertChild(position, item);

    auto entry = std::make_unique<NavigationEntry>();
    entry->viewId = viewId;
    entry->item = item;
    NavigationEntry* added = entry.get();
    // Keys only count up and are not reused after deletions, so walking m_entries visits the
    // entries in the order they were added.
    const quint64 key = m_nextEntryKey++;
    m_entries.emplace(key, std::move(entry));
    m_keyByItem.emplace(item, key);
    // The entry lives on the heap under a unique_ptr, so this raw pointer stays valid until the
    // entry is erased.
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(added)));
    // A new item starts at state 0 in every mode; in mode 2 its view's real state shows only after
    // the next recomputation.
    SetItemImage(item, m_iconMapping.GetImage(0));
    return added;
}

void CNavigationArea::DeleteChildItems(TreeItem item) {
    if (!Tree() || !IsOurItem(item)) return;
    while (item->childCount() > 0) {
        QTreeWidgetItem* child = item->child(0);
        // DeleteItem refuses an item that has children, so each branch is emptied from the bottom
        // up.
        if (child->childCount() > 0) DeleteChildItems(child);
        // An item we cannot delete would make this loop forever.
        if (!DeleteItem(child)) return;
    }
}

NavigationEntry* CNavigationArea::FindEntryByTag(const QString& tag) {
    if (!Tree()) return nullptr;
    for (auto& [key, entry] : m_entries)
        if (entry->tag == tag) return entry.get();
    return nullptr;
}

TreeItem CNavigationArea::FindItemByViewId(quint32 viewId) {
    if (!Tree()) return nullptr;
    for (auto& [key, entry] : m_entries)
        if (entry->viewId == viewId) return entry->item;
    return nullptr;
}

NavigationEntry* CNavigationArea::GetEntry(TreeItem item) {
    if (!Tree()) return nullptr;
    const auto found = FindEntry(item);
    return found == m_entries.end() ? nullptr : found->second.get();
}

bool CNavigationArea::SelectViewItem(quint32 viewId) {
    QTreeWidget* tree = Tree();
    TreeItem item = FindItemByViewId(viewId);
    if (!tree || !item) return false;
    tree->setCurrentItem(item);
    // Changing the selection emits itemSelectionChanged, and that is what activates the view. An
    // item already selected causes no signal and so no second activation.
    item->setSelected(true);
    return true;
}

quint32 CNavigationArea::GetMaxRootState() {
    QTreeWidget* tree = Tree();
    if (!tree) return 0;
    quint32 maxState = 0;
    for (int index = 0; index < tree->topLevelItemCount(); ++index)
        if (NavigationEntry* entry = GetEntry(tree->topLevelItem(index)))
            maxState = std::max(maxState, entry->state);
    return maxState;
}

void CNavigationArea::ApplyViewStates(const QString& xml) {
    // In the other modes the text is not even parsed, so a malformed document raises nothing
    // there.
    if (m_indicatorMode != 1) return;
    const XmlDocumentPtr document = LoadXmlDocument(xml);
    if (!document) throw ComError(E_INVALIDARG, "The view states do not load");
    // A missing attribute reads as empty, which the strict parser refuses like any bad value.
    for (const XmlNode& view : document->SelectNodes(QStringLiteral("//ApplicationView"))) {
        const quint32 viewId = ParseUInt32(view.Attribute(QStringLiteral("viewID")));
        const quint32 state = ParseUInt32(view.Attribute(QStringLiteral("state")));
        SetViewState(viewId, state);
    }
}

void CNavigationArea::ResetIcons() {
    m_imageList.clear();
    m_iconMapping.Clear();
    // Items keep their stored positions through a reset. One that pointed at an added image 5
    // shows no icon afterwards, since the list ends at 4 again.
    for (const StateIcon& stateIcon : kStateIcons) AddIcon(stateIcon.state, stateIcon.iconId);
}

void CNavigationArea::AddIcon(quint32 state, quint32 iconId) {
    int position = 0;
    // Replacing image 0 in place changes the picture of every item at that position without
    // touching the items. Any other state gets a new image at the end: the first one added after a
    // reset lands at position 5.
    if (state == 0 && !m_imageList.isEmpty()) {
        m_imageList[0] = iconId;
    } else {
        m_imageList.append(iconId);
        position = int(m_imageList.size()) - 1;
    }
    m_iconMapping.Add(state, position);
    // Items show what their position holds now, as a tree with a changed image list would.
    ShowAllItemImages();
}

void CNavigationArea::SetContextMenu(INavigationContextMenu* handler) {
    // Resetting a unique_ptr to the pointer it already holds would delete the handler and keep a
    // dangling pointer.
    if (handler == m_contextMenu.get()) return;
    m_contextMenu.reset(handler);
}

void CNavigationArea::OnRightClick(const QPoint& globalPos) {
    QTreeWidget* tree = Tree();
    if (!tree) return;
    // The item under the pointer is selected first, which may activate its view, so the menu
    // command applies to what was clicked. A click on empty space keeps the selection.
    if (QTreeWidgetItem* item = tree->itemAt(tree->viewport()->mapFromGlobal(globalPos))) {
        tree->setCurrentItem(item);
        item->setSelected(true);
    }
    // A position left of or above the primary screen is not one a menu is shown at.
    if (globalPos.x() < 0 || globalPos.y() < 0) return;
    ShowContextMenu(globalPos);
}

QList<QIcon> CNavigationArea::GetImageList() const {
    QList<QIcon> images;
    images.reserve(m_imageList.size());
    for (const quint32 iconId : m_imageList) images.append(GetIcon(iconId));
    return images;
}

QIcon CNavigationArea::ImageAt(int position) const {
    // The position must lie within the list; ShowItemImage checks this before it calls.
    return GetIcon(m_imageList.at(position));
}

int CNavigationArea::GetItemImage(TreeItem item) const {
    if (!m_tree || !IsOurItem(item)) return -1;
    return item->data(0, kImageRole).toInt();
}

QTreeWidget* CNavigationArea::Tree() {
    // The QPointer turns null when the parent deletes the tree, leaving the entries with dangling
    // item pointers. Methods that walk the maps therefore call this first.
    if (!m_tree && !m_entries.empty()) {
        // The window went with its parent and took the items along.
        m_entries.clear();
        m_keyByItem.clear();
    }
    return m_tree;
}

CNavigationArea::EntryList::iterator CNavigationArea::FindEntry(TreeItem item) {
    const auto key = m_keyByItem.find(item);
    if (key == m_keyByItem.end()) return m_entries.end();
    return m_entries.find(key->second);
}

bool CNavigationArea::IsOurItem(TreeItem item) const {
    // The pointer is only looked up, not read through, so an item of another tree is simply not
    // found.
    return item && m_keyByItem.count(item) > 0;
}

void CNavigationArea::RemoveEntry(TreeItem item) {
    const auto key = m_keyByItem.find(item);
    if (key == m_keyByItem.end()) return;
    // The entry is erased through the key found, so the lookup record has to go second.
    m_entries.erase(key->second);
    m_keyByItem.erase(key);
}

void CNavigationArea::SetItemImage(TreeItem item, int imagePosition) {
    if (!IsOurItem(item)) return;
    item->setData(0, kImageRole, imagePosition);
    ShowItemImage(item);
}

void CNavigationArea::ShowItemImage(TreeItem item) {
    const int position = item->data(0, kImageRole).toInt();
    const bool shown = m_imageListAttached && position >= 0 && position < m_imageList.size();
    // An empty QIcon removes whatever was drawn before, so this both shows and hides.
    item->setIcon(0, shown ? ImageAt(position) : QIcon());
}

void CNavigationArea::ShowAllItemImages() {
    if (!Tree()) return;
    for (const auto& [item, key] : m_keyByItem) ShowItemImage(item);
}

void CNavigationArea::ResetAllItemImages() {
    if (!Tree()) return;
    const int normal = m_iconMapping.GetImage(0);
    for (const auto& [item, key] : m_keyByItem) SetItemImage(item, normal);
}

quint32 CNavigationArea::RecomputeState(TreeItem item, bool show) {
    NavigationEntry* entry = GetEntry(item);
    if (!entry) return 0;
    IApplicationView* view = m_controller ? m_controller->GetView(int(entry->viewId)) : nullptr;
    // Without a controller, or when the view is not found, the item itself contributes state 0 but
    // its children still count.
    quint32 state = view ? quint32(view->GetIndicatorState()) : 0;
    for (int index = 0; index < item->childCount(); ++index)
        state = std::max(state, RecomputeState(item->child(index), show));
    if (show) SetItemImage(item, m_iconMapping.GetImage(state));
    entry->state = state;
    return state;
}

void CNavigationArea::RecomputeAllRoots() {
    QTreeWidget* tree = Tree();
    if (!tree) return;
    for (int index = 0; index < tree->topLevelItemCount(); ++index)
        RecomputeState(tree->topLevelItem(index), true);
}

void CNavigationArea::OnSelectionChanged(TreeItem item) {
    NavigationEntry* entry = GetEntry(item);
    if (!entry || !m_controller) return;
    m_controller->ActivateView(int(entry->viewId));
}

void CNavigationArea::OnHelpRequest() {
    if (!m_controller || !m_tree) return;
    m_controller->ShowHelp(-2, m_tree->property(kHelpContextProperty).toUInt());
}

void CNavigationArea::ShowContextMenu(const QPoint& globalPos) {
    INavigationContextMenu* handler = m_contextMenu.get();
    if (!handler) return;
    QMenu* menu = handler->GetMenu();
    if (!menu) return;
    QPointer<QTreeWidget> tree = m_tree;
    QAction* chosen = menu->exec(ClampToNearestScreen(globalPos));
    // The menu ran its own event loop: the tree or the handler may be gone by now.
    if (!chosen || !tree || handler != m_contextMenu.get()) return;
    bool isCommand = false;
    const int commandId = chosen->data().toInt(&isCommand);
    // An action whose data does not convert to an int carries no command, and choosing it does
    // nothing.
    if (isCommand) handler->OnCommand(commandId);
}

void CNavigationArea::DisconnectTree() {
    // The lambdas and the help callback hold a raw pointer to the area, so both ways back are cut.
    // Deleting the watcher also removes its event filter; if the tree is already gone, its
    // QPointer is null and the delete does nothing.
    for (const QMetaObject::Connection& connection : m_treeConnections)
        QObject::disconnect(connection);
    m_treeConnections.clear();
    delete m_helpWatcher.data();
}

}  // namespace tavrik
