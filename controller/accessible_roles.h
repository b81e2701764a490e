// What a screen reader is told the frame's containers and read-outs are, where Qt's own
// accessibility interfaces say something else.
//
// Qt reports every QFrame it has no better interface for as a border, which AT-SPI turns into
// a frame: the role of a top-level window. A reader then takes the splitter, or any framed
// box, for the window and stops its review there. Inside a window such a frame is a panel
// here (a line-shaped one a separator); a top-level QFrame keeps Qt's interface.
//
// A status bar made of plain widgets is one only when it says so, and a read-out (a status
// pane, an indicator) tells what it shows through its accessible name alone: it has no
// children for the reader, and with no name it shows nothing and is hidden from the reader.
//
// The interfaces come from a factory installed once per process; Qt keeps the interface it
// made first for each object, so InstallAccessibleRoles runs before the widgets it is about
// are first queried (the Mark functions run it too). UI thread only.
#pragma once

#include <QAccessible>
#include <QLabel>
#include <QString>

class QWidget;

namespace tavrik {

void InstallAccessibleRoles();

// The widget is a status bar to a screen reader; its children are its panes.
void MarkAsStatusBar(QWidget* widget);

// The widget is a read-out of the given role (a label, a graphic), read by its accessible
// name; SetReadOutName sets that name and tells the reader when it appears or goes.
void MarkAsReadOut(QWidget* widget, QAccessible::Role role);
void SetReadOutName(QWidget* widget, const QString& name);

// A label that is a read-out of the given role from the start, as MarkAsReadOut makes one;
// what it is stays in the object, so that a view of thousands of them sets and reads no
// property for it.
class CReadOutLabel : public QLabel {
public:
    CReadOutLabel(QWidget* parent, QAccessible::Role role);
    QAccessible::Role ReadOutRole() const { return m_role; }

private:
    QAccessible::Role m_role;
};

}  // namespace tavrik
