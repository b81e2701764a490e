/// \file
/// The navigation tree on the left of the splitter: one item per navigation entry, each
/// entry pointing at a view; selecting an item activates its view.
#pragma once

#include "tavrik/tavrik_ui_export.h"

#include <QString>
#include <QtGlobal>

class QMenu;
class QTreeWidgetItem;

namespace tavrik {

/// An item of the navigation tree; the tree owns it.
using TreeItem = QTreeWidgetItem*;
/// Insert-after positions for AddItem.
/// Appends as the last child.
inline TreeItem const kTreeInsertLast = nullptr;

/// One navigation entry: the view its item activates, the item, the entry's indicator state
/// and the tag that names it. The area owns it; never delete one.
struct NavigationEntry {
    /// The view the item activates.
    quint32 viewId = 0;
    /// The item of the tree.
    TreeItem item = nullptr;
    /// The indicator state the item shows.
    quint32 state = 0;
    /// The tag the layout description gave the entry.
    QString tag;
};

/// A context menu of the navigation tree, supplied by the edit model (INavigationArea::
/// SetContextMenu): the area shows its menu on a right click and hands on the command chosen.
class TAVRIK_UI_EXPORT INavigationContextMenu {
public:
    virtual ~INavigationContextMenu() = default;
    /// The menu to show; null shows none. The handler keeps it.
    virtual QMenu* GetMenu() = 0;
    /// The command of the menu entry the user chose.
    virtual void OnCommand(int commandId) = 0;
};

/// The navigation tree on the left of the splitter: one item per navigation entry, each
/// pointing at a view; selecting an item activates its view. The frame owns it
/// (IUIController::GetNavigationArea); the layout description parser and the edit model fill it.
class TAVRIK_UI_EXPORT INavigationArea {
public:
    virtual ~INavigationArea() = default;
    /// Expands or collapses every item.
    ///@{
    virtual void ExpandAll() = 0;
    virtual void CollapseAll() = 0;
    ///@}
    /// 0: no state icons; 1: each item shows the state ApplyViewStates gave it; 2: each root item
    /// shows the highest state of the views below it.
    virtual void SetIndicatorMode(int mode) = 0;
    /// A view's state changed: in mode 2 its root item's icon is worked out again.
    virtual void UpdateViewIndicator(int viewId) = 0;
    /// Deletes every item and entry.
    virtual void DeleteAllItems() = 0;
    /// Deletes an item without children; false for an item with children or not of this tree.
    virtual bool DeleteItem(TreeItem item) = 0;
    /// parent null = a root item; insertAfter null = appended as the last child.
    /// A new item and entry; null without a tree or for a parent not of this tree.
    virtual NavigationEntry* AddItem(quint32 viewId, const QString& label, TreeItem parent,
                                     TreeItem insertAfter) = 0;
    /// Deletes every item below the item.
    virtual void DeleteChildItems(TreeItem item) = 0;
    /// The entry of that tag, or null.
    virtual NavigationEntry* FindEntryByTag(const QString& tag) = 0;
    /// The first item that activates the view, or null.
    virtual TreeItem FindItemByViewId(quint32 viewId) = 0;
    /// The entry of an item of this tree, or null.
    virtual NavigationEntry* GetEntry(TreeItem item) = 0;
    /// Selects the view's item, which activates the view; false when no item has the view.
    virtual bool SelectViewItem(quint32 viewId) = 0;
    /// The highest state of the root items.
    virtual quint32 GetMaxRootState() = 0;
    /// In mode 1, sets each view's item state from a document of ApplicationView elements
    /// (viewID, state); a text that does not load raises ComError.
    virtual void ApplyViewStates(const QString& xml) = 0;
    /// Goes back to the built-in state icons.
    virtual void ResetIcons() = 0;
    /// Shows the resource icon for items of that state (state 0 replaces the first).
    virtual void AddIcon(quint32 state, quint32 iconId) = 0;
    /// Takes ownership of the handler (may be null).
    virtual void SetContextMenu(INavigationContextMenu* handler) = 0;
};

}  // namespace tavrik
