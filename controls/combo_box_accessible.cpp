/*
 * Extends Qt's accessibility of a combo box with a read-only text, the state of its popup and
 * actions that open and close it. The functions that cut or measure the text all start from
 * ChosenText(), which is empty for an editable list or when nothing is chosen, so they need no
 * case of their own for either. Combo() is looked up afresh on each call and tested for null. News
 * of a changed choice takes a separate path, the signal connection made in the constructor.
 */
#include "tavrik/controls/combo_box_accessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>

#include <algorithm>

namespace tavrik {

namespace {

// Offsets as the text interface takes them: -1 stands for the end.
int Clamped(int offset, int length) {
    // Any offset out of range gives the length, not only -1: for a length of 4, both -3 and 9
    // become 4, while 4 itself stays.
    if (offset < 0 || offset > length) return length;
    return offset;
}

}  // namespace

CComboBoxAccessible::CComboBoxAccessible(QComboBox* combo)
    : QAccessibleWidget(combo, QAccessible::ComboBox) {
    // The lambda captures the list and not this object, so it stays valid if the interface is
    // deleted before the list. With the list as its context the connection ends when the list
    // does.
    const QPointer<QComboBox> watched(combo);
    QObject::connect(combo, &QComboBox::currentTextChanged, combo, [watched](const QString& text) {
        if (!watched || watched->isEditable() || text.isEmpty() || !QAccessible::isActive()) return;
        // Only the insertion: a removal of the old value would be the selected text deleted,
        // which Orca announces as such.
        QAccessibleTextInsertEvent event(watched.data(), 0, text);
        QAccessible::updateAccessibility(&event);
    });
}

QComboBox* CComboBoxAccessible::Combo() const {
    return static_cast<QComboBox*>(object());
}

QString CComboBoxAccessible::ChosenText() const {
    QComboBox* combo = Combo();
    return combo && !combo->isEditable() ? combo->currentText() : QString();
}

void* CComboBoxAccessible::interface_cast(QAccessible::InterfaceType type) {
    // Tested on each request, because a list can be made editable later. The cast matters as the
    // caller receives a bare void*: the text interface is the second base, and its address need
    // not be that of this object.
    if (type == QAccessible::TextInterface && Combo() && !Combo()->isEditable())
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

int CComboBoxAccessible::childCount() const {
    return Combo() && Combo()->isEditable() ? 2 : 1;
}

// Index 0 is the popup list and index 1 the edit. childCount and indexOfChild use the same
// numbering, so the three must change together.
QAccessibleInterface* CComboBoxAccessible::child(int index) const {
    QComboBox* combo = Combo();
    if (!combo) return nullptr;
    if (index == 0) return QAccessible::queryAccessibleInterface(combo->view());
    if (index == 1 && combo->isEditable())
        return QAccessible::queryAccessibleInterface(combo->lineEdit());
    return nullptr;
}

int CComboBoxAccessible::indexOfChild(const QAccessibleInterface* child) const {
    QComboBox* combo = Combo();
    if (!combo || !child) return -1;
    if (child->object() == combo->view()) return 0;
    if (combo->isEditable() && child->object() == combo->lineEdit()) return 1;
    return -1;
}

QAccessibleInterface* CComboBoxAccessible::focusChild() const {
    // An editable list passes its focus on to its edit.
    return Combo() && Combo()->isEditable() ? child(1) : nullptr;
}

QString CComboBoxAccessible::text(QAccessible::Text t) const {
    QComboBox* combo = Combo();
    if (!combo) return QString();
    switch (t) {
        case QAccessible::Name: {
            const QString value = text(QAccessible::Value);
            // With nothing chosen the base class gives the name, starting from the accessible name
            // set on the widget.
            return value.isEmpty() ? QAccessibleWidget::text(t) : value;
        }
        case QAccessible::Value:
            return combo->isEditable() ? combo->lineEdit()->text() : combo->currentText();
        default:
            return QAccessibleWidget::text(t);
    }
}

QAccessible::State CComboBoxAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    if (QComboBox* combo = Combo()) {
        state.expandable = true;
        state.expanded = combo->view() && combo->view()->isVisible();
        // Derived from expanded, so that exactly one of the two is set.
        state.collapsed = !state.expanded;
        state.editable = combo->isEditable();
    }
    return state;
}

QStringList CComboBoxAccessible::actionNames() const {
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
}

// Both actions toggle the popup: an open one closes and a closed one opens. Any other name goes on
// to the base class.
void CComboBoxAccessible::doAction(const QString& actionName) {
    QComboBox* combo = Combo();
    if (combo && (actionName == showMenuAction() || actionName == pressAction())) {
        if (combo->view() && combo->view()->isVisible())
            combo->hidePopup();
        else
            combo->showPopup();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

// With "Slow" chosen and the focus on the list, index 0 gives the range 0 to 4. Any other index,
// or a list without the focus, gives the empty range 0 to 0. Either pointer may be null.
void CComboBoxAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    const bool whole = selectionIndex == 0 && selectionCount() == 1;
    if (startOffset) *startOffset = 0;
    if (endOffset) *endOffset = whole ? characterCount() : 0;
}

int CComboBoxAccessible::selectionCount() const {
    // Selected only while it has the focus: Orca reads the selections of the objects beside a
    // field as one with the field's own.
    QComboBox* combo = Combo();
    return combo && combo->hasFocus() && !ChosenText().isEmpty() ? 1 : 0;
}

// What is shown cannot be selected in parts, nor the caret moved in it.
void CComboBoxAccessible::addSelection(int, int) {}
void CComboBoxAccessible::removeSelection(int) {}
void CComboBoxAccessible::setSelection(int, int, int) {}
void CComboBoxAccessible::setCursorPosition(int) {}
void CComboBoxAccessible::scrollToSubstring(int, int) {}

// The caret stands after the last character, where the selection of the whole text ends.
int CComboBoxAccessible::cursorPosition() const {
    return characterCount();
}

// With "Slow" chosen, 1 and 3 give "lo", and 2 and -1 give "ow". A start at or past the end gives
// the empty text.
QString CComboBoxAccessible::text(int startOffset, int endOffset) const {
    const QString chosen = ChosenText();
    const int length = static_cast<int>(chosen.size());
    const int start = Clamped(startOffset, length);
    const int end = Clamped(endOffset, length);
    return start < end ? chosen.mid(start, end - start) : QString();
}

int CComboBoxAccessible::characterCount() const {
    return static_cast<int>(ChosenText().size());
}

// Needs a list: characterRect and offsetAtPoint test Combo() for null before they call this. A
// frame of 2 and an icon 16 wide put the text at 2 + 16 + 4 = 22.
int CComboBoxAccessible::TextLeft() const {
    // Where the style draws the text: after the frame and the icon.
    QComboBox* combo = Combo();
    const int frame = combo->style()->pixelMetric(QStyle::PM_ComboBoxFrameWidth, nullptr, combo);
    const bool icon = !combo->itemIcon(combo->currentIndex()).isNull();
    return frame + (icon ? combo->iconSize().width() + 4 : 0);
}

// The left edge is the width of all text before the character, and the line is centred in the
// list's height: a list 24 high with a font 16 high gives y 4. The result is in screen
// coordinates.
QRect CComboBoxAccessible::characterRect(int offset) const {
    QComboBox* combo = Combo();
    const QString chosen = ChosenText();
    if (!combo || offset < 0 || offset >= chosen.size()) return QRect();
    const QFontMetrics metrics(combo->font());
    const QRect local(TextLeft() + metrics.horizontalAdvance(chosen.left(offset)),
                      (combo->height() - metrics.height()) / 2,
                      metrics.horizontalAdvance(chosen.at(offset)), metrics.height());
    return QRect(combo->mapToGlobal(local.topLeft()), local.size());
}

int CComboBoxAccessible::offsetAtPoint(const QPoint& point) const {
    QComboBox* combo = Combo();
    const QString chosen = ChosenText();
    if (!combo || chosen.isEmpty()) return -1;
    const QPoint local = combo->mapFromGlobal(point);
    const QFontMetrics metrics(combo->font());
    // Walks the characters from left to right, each taking its left edge but not its right, so
    // that a point on a border belongs to the next one. With the text from 2 and widths of 8 and
    // 5, x 10 gives offset 1. Only x is compared; the height of the point plays no part.
    int right = TextLeft();
    for (int offset = 0; offset < chosen.size(); ++offset) {
        const int left = right;
        right += metrics.horizontalAdvance(chosen.at(offset));
        if (local.x() >= left && local.x() < right) return offset;
    }
    return -1;
}

QString CComboBoxAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    if (startOffset) *startOffset = offset;
    if (endOffset) *endOffset = offset;
    return QString();
}

}  // namespace tavrik
