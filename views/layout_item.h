#pragma once

#include "tavrik/tavrik_ui_export.h"

#include <QPoint>
#include <QSize>

namespace tavrik {

/// What a layout manager places: one control with all its windows taken as one rectangle
/// in the client coordinates of the view's panel. The group, row and column an item keeps
/// come from the control description; size and position are each control's own. A pure
/// interface: the control base a component derives from holds no data of it.
/// CFdtControlBase implements it over the windows its type names; a control of a component's
/// own derives from that base rather than implementing this.
class TAVRIK_UI_EXPORT ILayoutItem {
public:
    virtual ~ILayoutItem() = default;

    /// The union of the item's existing windows; (0, 0) when it has none.
    virtual QSize GetSize() = 0;
    /// The top-left corner of that union.
    virtual QPoint GetPosition() = 0;
    /// Moves every window by the same offset so that the union's corner lands on (x, y).
    virtual void SetPosition(int x, int y) = 0;
    /// 0: not grouped; consecutive items of one non-zero group share a row.
    virtual int GetGroupType() = 0;
    /// Whether the item starts a new row of its layout, as the description says; the layout
    /// manager may set it.
    ///@{
    virtual bool GetNewRow() = 0;
    virtual void SetNewRow(bool newRow) = 0;
    ///@}
    /// 0: the left column.
    /// The column the item stands in, as the description says; the layout manager may set it.
    ///@{
    virtual int GetColumn() = 0;
    virtual void SetColumn(int column) = 0;
    ///@}
};

}  // namespace tavrik
