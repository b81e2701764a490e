// The navigation tree on the left of the splitter: one item per navigation entry, each
// entry pointing at a view; selecting an item activates its view.
#pragma once

#include <QString>
#include <QtGlobal>

class QMenu;
class QTreeWidgetItem;

namespace tavrik {

using TreeItem = QTreeWidgetItem*;
// Insert-after positions for AddItem.
inline TreeItem const kTreeInsertLast = nullptr;

struct NavigationEntry {
    quint32 viewId = 0;
    TreeItem item = nullptr;
    quint32 state = 0;
    QString tag;
};

class INavigationContextMenu {
public:
    virtual ~INavigationContextMenu() = default;
    virtual QMenu* GetMenu() = 0;
    virtual void OnCommand(int commandId) = 0;
};

class INavigationArea {
public:
    virtual ~INavigationArea() = default;
    virtual void ExpandAll() = 0;
    virtual void CollapseAll() = 0;
    virtual void SetIndicatorMode(int mode) = 0;
    virtual void UpdateViewIndicator(int viewId) = 0;
    virtual void DeleteAllItems() = 0;
    virtual bool DeleteItem(TreeItem item) = 0;
    // parent null = a root item; insertAfter null = appended as the last child.
    virtual NavigationEntry* AddItem(quint32 viewId, const QString& label, TreeItem parent,
                                     TreeItem insertAfter) = 0;
    virtual void DeleteChildItems(TreeItem item) = 0;
    virtual NavigationEntry* FindEntryByTag(const QString& tag) = 0;
    virtual TreeItem FindItemByViewId(quint32 viewId) = 0;
    virtual NavigationEntry* GetEntry(TreeItem item) = 0;
    virtual bool SelectViewItem(quint32 viewId) = 0;
    virtual quint32 GetMaxRootState() = 0;
    virtual void ApplyViewStates(const QString& xml) = 0;
    virtual void ResetIcons() = 0;
    virtual void AddIcon(quint32 state, quint32 iconId) = 0;
    // Takes ownership of the handler (may be null).
    virtual void SetContextMenu(INavigationContextMenu* handler) = 0;
};

}  // namespace tavrik
