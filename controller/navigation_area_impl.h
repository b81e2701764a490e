// The navigation area of the frame: the tree, its entries, their indicator icons and context menu.
#pragma once

#include "tavrik/controller/navigation_area.h"

#include "tavrik/controller/icon_mapping.h"
#include "tavrik/model/internal_update_ui.h"

#include <QIcon>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QTreeWidget>

#include <map>
#include <memory>

class QMenu;
class QPoint;
class QWidget;

namespace tavrik {

class IUIController;

class CNavigationArea : public IInternalUpdateUI, public INavigationArea {
public:
    CNavigationArea();
    ~CNavigationArea() override;

    // Creates the tree as a visible child of `parent` (the splitter); answers its window.
    QWidget* Create(QWidget* parent);
    QTreeWidget* GetWindow() const;
    void SetController(IUIController* controller);
    void SetViewState(quint32 viewId, quint32 state);

    // IInternalUpdateUI: ignores every update.
    void UpdateUI(int kind, const QString& xml) override;
    // INavigationArea
    void ExpandAll() override;
    void CollapseAll() override;
    void SetIndicatorMode(int mode) override;
    void UpdateViewIndicator(int viewId) override;
    void DeleteAllItems() override;
    bool DeleteItem(TreeItem item) override;
    NavigationEntry* AddItem(quint32 viewId, const QString& label, TreeItem parent,
                             TreeItem insertAfter) override;
    void DeleteChildItems(TreeItem item) override;
    NavigationEntry* FindEntryByTag(const QString& tag) override;
    TreeItem FindItemByViewId(quint32 viewId) override;
    NavigationEntry* GetEntry(TreeItem item) override;
    bool SelectViewItem(quint32 viewId) override;
    quint32 GetMaxRootState() override;
    void ApplyViewStates(const QString& xml) override;
    void ResetIcons() override;
    void AddIcon(quint32 state, quint32 iconId) override;
    void SetContextMenu(INavigationContextMenu* handler) override;

    // The tree's right click at a global screen position (also what the tree itself calls).
    // The context menu's chosen action carries its command id as int data.
    void OnRightClick(const QPoint& globalPos);
    // The help context id a help request from the tree carries: the tree's dynamic
    // property of this name, 0 when it has none.
    static constexpr const char* kHelpContextProperty = "helpContextId";

    // Read back for the frame's widget dump and the tests.
    int GetIndicatorMode() const { return m_indicatorMode; }
    bool IsImageListAttached() const { return m_imageListAttached; }
    const CIconMapping& GetIconMapping() const { return m_iconMapping; }
    // Renders every image not rendered yet.
    QList<QIcon> GetImageList() const;
    // The image-list position set on the item (shown only while the image list is
    // attached); -1 for an item that is not ours.
    int GetItemImage(TreeItem item) const;

private:
    using EntryList = std::map<quint64, std::unique_ptr<NavigationEntry>>;

    // The tree, or null once its window is gone (the entries of its items go with it).
    QTreeWidget* Tree();
    EntryList::iterator FindEntry(TreeItem item);
    bool IsOurItem(TreeItem item) const;
    void RemoveEntry(TreeItem item);
    void SetItemImage(TreeItem item, int imagePosition);
    void ShowItemImage(TreeItem item);
    void ShowAllItemImages();
    void ResetAllItemImages();
    quint32 RecomputeState(TreeItem item, bool show);
    void RecomputeAllRoots();
    void OnSelectionChanged(TreeItem item);
    void OnHelpRequest();
    void ShowContextMenu(const QPoint& globalPos);
    void DisconnectTree();

    QPointer<QTreeWidget> m_tree;
    QList<QMetaObject::Connection> m_treeConnections;
    QPointer<QObject> m_helpWatcher;
    // Keyed by the order the items were added in, which is the tree-item order searches use.
    EntryList m_entries;
    quint64 m_nextEntryKey = 1;
    std::map<TreeItem, quint64> m_keyByItem;
    CIconMapping m_iconMapping;
    // The icon ids of the image list. The process-wide icon cache renders an icon when an
    // item first shows it, so a tree without indicators renders none.
    QIcon ImageAt(int position) const;
    QList<quint32> m_imageList;
    bool m_imageListAttached = false;
    IUIController* m_controller = nullptr;
    int m_indicatorMode = 0;
    std::unique_ptr<INavigationContextMenu> m_contextMenu;
};

}  // namespace tavrik
