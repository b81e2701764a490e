// The single-line edit of the text controls. It reports to its control what the control
// acts on (a released key, a lost focus, a changed text) and lets the control decide on
// every typed character and every paste, whichever gesture brings it: Ctrl+V, Shift+Insert,
// the context menu or the X11 selection.
#pragma once

#include <QClipboard>
#include <QLineEdit>

class QMenu;

namespace tavrik {

class CFdtTextControl;

// A line edit that leaves nothing waiting in Qt's queue when its window comes to the front
// and it has nothing selected. QLineEdit answers every activation of its window with a
// queued call that takes away a selection it shows without the focus; deleting the edit
// before that call ran searches the whole queue for it, once for each of the thousands of
// edits a view may hold.
class CLineEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit CLineEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}

protected:
    bool event(QEvent* event) override;
};

class CFdtEdit : public CLineEdit {
    Q_OBJECT

public:
    CFdtEdit(CFdtTextControl* owner, QWidget* parent);

    // The control is going; no more callbacks.
    void DetachOwner() { m_owner = nullptr; }

    // Typed and pasted letters are entered in upper case.
    void SetUpperCase(bool upperCase) { m_upperCase = upperCase; }
    bool IsUpperCase() const { return m_upperCase; }

    // The one paste path: the control may refuse the paste as a whole.
    void PasteChecked(QClipboard::Mode mode = QClipboard::Clipboard);
    // The standard context menu with its paste entry taking PasteChecked.
    QMenu* CreateCheckedContextMenu();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    bool AcceptsTyped(const QString& text);

    CFdtTextControl* m_owner;
    bool m_upperCase = false;
};

}  // namespace tavrik
