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

class CFdtEdit : public QLineEdit {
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
    bool event(QEvent* event) override;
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
