/*
 * Turns the widgets below a hosted control into one JSON object by reading their live state
 * through Qt's own classes. Dump walks the control's descendants and passes those in the same
 * window to Describe, which joins the common properties with what TextOf and ListOf find by trying
 * casts to known widget types. Nothing is kept between calls, so a dump shows the moment it was
 * taken.
 */
#include "frame/frame_widget_dump.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>

namespace tavrik {

namespace {

QJsonObject Rect(const QPoint& topLeft, const QSize& size) {
    return {
        {"x", topLeft.x()}, {"y", topLeft.y()}, {"width", size.width()}, {"height", size.height()}};
}

// The first cast that fits decides, and a widget of no listed type yields a null string. Text
// comes as the widget stores it, so a button labelled "&OK" keeps its ampersand. QTextEdit and
// QPlainTextEdit are unrelated classes and each need their own cast.
QString TextOf(const QWidget* widget) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->currentText();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget)) return group->title();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget)) return spin->text();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget)) return text->toPlainText();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return plain->toPlainText();
    return QString();
}

// Entries and the current index of a list; false when the widget is no list.
bool ListOf(const QWidget* widget, QJsonArray* entries, int* current) {
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        for (int i = 0; i < combo->count(); ++i) entries->append(combo->itemText(i));
        *current = combo->currentIndex();
        return true;
    }
    if (const auto* tabs = qobject_cast<const QTabBar*>(widget)) {
        for (int i = 0; i < tabs->count(); ++i) entries->append(tabs->tabText(i));
        *current = tabs->currentIndex();
        return true;
    }
    // Covers list, table and tree views alike, but reads just column 0 of the rows directly under
    // the view's root; nested tree items are not listed.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
        *current = -1;
        const QAbstractItemModel* model = view->model();
        // A view without a model still counts as a list, with no entries and -1 as its current
        // index.
        if (!model) return true;
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < model->rowCount(root); ++row)
            entries->append(model->index(row, 0, root).data(Qt::DisplayRole).toString());
        const QModelIndex currentIndex = view->currentIndex();
        // The row of an item deeper in a tree would point at the wrong entry, so such a current
        // item leaves -1.
        if (currentIndex.isValid() && currentIndex.parent() == root) *current = currentIndex.row();
        return true;
    }
    return false;
}

// mapTo needs `control` to be an ancestor of `widget`; Dump ensures that by passing descendants it
// got from findChildren.
QJsonObject Describe(QWidget* widget, QWidget* control) {
    QJsonObject entry{
        {"objectName", widget->objectName()},
        {"class", QString::fromLatin1(widget->metaObject()->className())},
        {"text", TextOf(widget)},
        {"enabled", widget->isEnabled()},
        {"visible", widget->isVisible()},
        {"geometry", Rect(widget->mapTo(control, QPoint(0, 0)), widget->size())},
        {"focus", widget == QApplication::focusWidget()},
        {"toolTip", widget->toolTip()},
    };
    QJsonArray entries;
    int current = -1;
    // The two keys exist for lists alone, so a reader can tell an empty list from a widget that is
    // none.
    if (ListOf(widget, &entries, &current)) {
        entry.insert("entries", entries);
        entry.insert("currentIndex", current);
    }
    return entry;
}

}  // namespace

QJsonObject CFrameWidgetDump::Dump(QWidget* control) {
    QJsonObject dump;
    // Without a control the same three keys are written, with "control" as JSON null.
    if (!control) {
        dump.insert("control", QJsonValue());
        dump.insert("focus", QString());
        dump.insert("widgets", QJsonArray());
        return dump;
    }
    QWidget* frame = control->window();
    dump.insert(
        "control",
        QJsonObject{{"class", QString::fromLatin1(control->metaObject()->className())},
                    {"geometry", Rect(control->mapTo(frame, QPoint(0, 0)), control->size())},
                    {"frameGeometry", Rect(frame->pos(), frame->size())}});
    const QWidget* focus = QApplication::focusWidget();
    dump.insert("focus", focus && control->isAncestorOf(focus) ? focus->objectName() : QString());
    QJsonArray widgets;
    // findChildren searches at every depth and leaves out the control itself.
    for (QWidget* widget : control->findChildren<QWidget*>()) {
        if (widget->window() != frame) continue;
        widgets.append(Describe(widget, control));
    }
    dump.insert("widgets", widgets);
    return dump;
}

}  // namespace tavrik
