// What a layout manager places: one control with all its windows taken as one rectangle
// in the client coordinates of the view's panel. The three stored values come from the
// control description; size and position are each control's own.
#pragma once

#include "tavrik/tavrik_ui_export.h"

#include <QPoint>
#include <QSize>

namespace tavrik {

class TAVRIK_UI_EXPORT ILayoutItem {
public:
    virtual ~ILayoutItem() = default;

    // The union of the item's existing windows; (0, 0) when it has none.
    virtual QSize GetSize() = 0;
    // The top-left corner of that union.
    virtual QPoint GetPosition() = 0;
    // Moves every window by the same offset so that the union's corner lands on (x, y).
    virtual void SetPosition(int x, int y) = 0;
    // 0: not grouped; consecutive items of one non-zero group share a row.
    virtual int GetGroupType() { return m_groupType; }
    virtual bool GetNewRow() { return m_newRow; }
    virtual void SetNewRow(bool newRow) { m_newRow = newRow; }
    // 0: the left column.
    virtual int GetColumn() { return m_column; }
    virtual void SetColumn(int column) { m_column = column; }

    // Not part of the managers' view of an item: the control factory sets the group once.
    void SetGroupType(int groupType) { m_groupType = groupType; }

protected:
    int m_groupType = 0;
    bool m_newRow = true;
    int m_column = 0;
};

}  // namespace tavrik
