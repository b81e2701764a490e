#include "tavrik/controls/fdt_edit.h"

#include "tavrik/controls/text_control.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

namespace tavrik {

namespace {

// QLineEdit inserts the text of a key press when it starts with a printable character;
// everything else (Backspace, Return, Ctrl+letter) is an editing command.
bool IsTypedText(const QString& text) {
    return !text.isEmpty() && text.at(0).isPrint();
}

// Qt must never see an exception come out of an event handler; a control that fails on
// its own input simply does not react.
template <class TCall>
void CallOwner(TCall&& call) {
    try {
        call();
    } catch (...) {
    }
}

}  // namespace

CFdtEdit::CFdtEdit(CFdtTextControl* owner, QWidget* parent) : CLineEdit(parent), m_owner(owner) {
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (m_owner) CallOwner([this] { m_owner->OnChange(); });
    });
}

bool CFdtEdit::AcceptsTyped(const QString& text) {
    bool accepted = true;
    if (m_owner) CallOwner([&] { accepted = m_owner->AcceptsTypedText(text); });
    return accepted;
}

void CFdtEdit::PasteChecked(QClipboard::Mode mode) {
    if (isReadOnly()) return;
    bool accepted = true;
    if (m_owner) {
        accepted = false;
        CallOwner([&] { accepted = m_owner->AcceptsPaste(mode); });
    }
    if (!accepted) return;
    if (!m_upperCase && mode == QClipboard::Clipboard) {
        paste();
        return;
    }
    const QString text = QGuiApplication::clipboard()->text(mode);
    insert(m_upperCase ? text.toUpper() : text);
}

QMenu* CFdtEdit::CreateCheckedContextMenu() {
    QMenu* menu = createStandardContextMenu();
    if (!menu) return nullptr;
    // The paste entry is the one wired to QLineEdit::paste (Qt before 6.5 names no entry, and
    // wires it by signature).
    for (QAction* action : menu->actions()) {
        const bool bySignature = disconnect(action, SIGNAL(triggered()), this, SLOT(paste()));
        const bool byPointer = disconnect(action, &QAction::triggered, this, &QLineEdit::paste);
        if (!bySignature && !byPointer) continue;
        action->setObjectName(QStringLiteral("edit-paste"));
        connect(action, &QAction::triggered, this, [this] { PasteChecked(QClipboard::Clipboard); });
    }
    return menu;
}

bool CLineEdit::event(QEvent* event) {
    // With nothing selected there is nothing to take away.
    if (event->type() == QEvent::WindowActivate && !hasSelectedText())
        return QWidget::event(event);
    return QLineEdit::event(event);
}


void CFdtEdit::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        PasteChecked(QClipboard::Clipboard);
        event->accept();
        return;
    }
    const QString text = event->text();
    if (IsTypedText(text)) {
        if (!AcceptsTyped(text)) {
            event->accept();
            return;
        }
        const QString upper = text.toUpper();
        if (m_upperCase && upper != text) {
            QKeyEvent typed(event->type(), event->key(), event->modifiers(),
                            event->nativeScanCode(), event->nativeVirtualKey(),
                            event->nativeModifiers(), upper, event->isAutoRepeat(),
                            static_cast<quint16>(event->count()));
            QLineEdit::keyPressEvent(&typed);
            event->setAccepted(typed.isAccepted());
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void CFdtEdit::keyReleaseEvent(QKeyEvent* event) {
    const QPointer<CFdtEdit> self(this);
    QLineEdit::keyReleaseEvent(event);
    // A held key repeats its release; the key is released once, at the end.
    if (!self || event->isAutoRepeat() || !m_owner) return;
    const int key = event->key();
    CallOwner([this, key] { m_owner->OnKeyUp(key); });
}

void CFdtEdit::focusOutEvent(QFocusEvent* event) {
    // The edit's own context menu takes the focus for a moment; the user is still in the edit.
    if (m_owner && event->reason() != Qt::PopupFocusReason) {
        const QPointer<CFdtEdit> self(this);
        CallOwner([this] { m_owner->OnKillFocus(); });
        if (!self) return;
    }
    QLineEdit::focusOutEvent(event);
}

void CFdtEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = CreateCheckedContextMenu();
    if (!menu) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void CFdtEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        PasteChecked(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void CFdtEdit::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    if (commit.isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QString entered = AcceptsTyped(commit) ? commit : QString();
    if (m_upperCase) entered = entered.toUpper();
    if (entered == commit) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent changed(event->preeditString(), event->attributes());
    changed.setCommitString(entered, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&changed);
}

}  // namespace tavrik
