// A drop-down list as a screen reader reads it: a combo box, labelled by its caption through
// the buddy's "labelled by" relation as Qt's own is, whose chosen entry is also its text.
//
// Orca reads a combo box's value from the entry its selection interface names, else from the
// list inside, else from its text; Qt 6.4 offers neither selection and no text, so the value
// went unheard. The text holds the chosen entry, all of it selected while the list has the
// focus, and every new choice is told as that text inserted: Orca speaks an insertion that is
// the selected text, so the new value is heard on every arrow key, and a reader that reads the
// name still finds it there.
#pragma once

#include <QAccessibleWidget>

class QComboBox;

namespace tavrik {

class CComboBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    // Tells a listening reader of every change of the chosen entry from now on.
    explicit CComboBoxAccessible(QComboBox* combo);

    void* interface_cast(QAccessible::InterfaceType type) override;

    // The list, then an editable list's edit.
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* focusChild() const override;

    // The name is the chosen entry once there is one, as Qt names a combo box on X11; the
    // caption until then.
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

    // QAccessibleTextInterface: the chosen entry, read only, selected as a whole while the
    // list has the focus.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    QComboBox* Combo() const;
    // The text a reader reads: the chosen entry of a list that is not editable, else none
    // (an editable list's edit has a text of its own).
    QString ChosenText() const;
    // Where the chosen entry's text starts in the list's own coordinates.
    int TextLeft() const;
};

}  // namespace tavrik
