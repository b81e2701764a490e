#include "shell/frame_widget_dump.h"

#include "tavrik/views/view_object_names.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

#include "tavrik/views/deferred_view.h"

#include <algorithm>

namespace tavrik {

namespace {

QJsonObject Rect(const QPoint& topLeft, const QSize& size) {
    return {
        {"x", topLeft.x()}, {"y", topLeft.y()}, {"width", size.width()}, {"height", size.height()}};
}

// The first cast that succeeds decides. Check boxes and radio buttons are QAbstractButtons, so
// they give their captions here and their state through CheckedOf. A widget of another kind gives
// an empty text, and its "text" key stays in the entry.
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

// Whether a text field takes typing; null for widgets that are no text field.
QJsonValue ReadOnlyOf(const QWidget* widget) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget)) return text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return plain->isReadOnly();
    // Undefined rather than JSON null, since Describe drops a key only when its value is
    // undefined.
    return QJsonValue::Undefined;
}

// Whether a check box or a radio button is checked; undefined for other widgets.
QJsonValue CheckedOf(const QWidget* widget) {
    if (const auto* box = qobject_cast<const QCheckBox*>(widget)) return box->isChecked();
    if (const auto* radio = qobject_cast<const QRadioButton*>(widget)) return radio->isChecked();
    return QJsonValue::Undefined;
}

// The resource id of the icon an indicator window shows; the controls keep it beside the
// picture, which alone would not tell the five states apart.
QJsonValue IndicatorOf(const QWidget* widget) {
    const QVariant icon = widget->property("tavrikIcon");
    bool isNumber = false;
    const int id = icon.toInt(&isNumber);
    // An id of 0 is still reported: a missing property is told by the invalid variant and a
    // non-numeric one by isNumber, not by the value of the id.
    return icon.isValid() && isNumber ? QJsonValue(id) : QJsonValue(QJsonValue::Undefined);
}

bool IsViewPanel(const QWidget* widget) {
    return IsViewObjectName(widget->objectName());
}

// The panel's own scroll bars stay at its edges while the content moves under them.
bool IsPanelScrollBar(const QWidget* widget, const QWidget* panel) {
    return widget->parentWidget() == panel && qobject_cast<const QScrollBar*>(widget) &&
           widget->objectName().startsWith(QLatin1String("view"));
}

// The rectangle in the client coordinates of the nearest application view around the
// widget, the ones its layout manager placed it in whatever the view is scrolled to;
// undefined outside a view.
QJsonValue InViewOf(QWidget* widget, const QWidget* control) {
    // Walking up from the parent makes the innermost panel win, so a widget on a container's page
    // is measured against the page and not the container. The control itself ends the walk and is
    // never taken as a panel.
    for (QWidget* panel = widget->parentWidget(); panel && panel != control;
         panel = panel->parentWidget()) {
        if (!IsViewPanel(panel)) continue;
        if (IsPanelScrollBar(widget, panel)) return QJsonValue::Undefined;
        // mapTo gives the place as scrolled now, and the offset undoes the scrolling: a widget
        // seen at y = 10 in a view scrolled down by 100 is reported at y = 110.
        return Rect(widget->mapTo(panel, QPoint(0, 0)) + ViewScrollOffset(panel), widget->size());
    }
    return QJsonValue::Undefined;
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
    if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
        *current = -1;
        const QAbstractItemModel* model = view->model();
        // A view without a model is still a list: it gets empty entries and the index -1 instead
        // of losing both keys.
        if (!model) return true;
        const QModelIndex root = view->rootIndex();
        // Reads the first column of the rows directly under the root, so the children of tree
        // items are not listed.
        for (int row = 0; row < model->rowCount(root); ++row)
            entries->append(model->index(row, 0, root).data(Qt::DisplayRole).toString());
        const QModelIndex currentIndex = view->currentIndex();
        // The index must point into the entries above. When the current item is a child of a
        // tree's third entry, its parent is not the root and -1 is kept, as its row number would
        // name an unrelated entry.
        if (currentIndex.isValid() && currentIndex.parent() == root) *current = currentIndex.row();
        return true;
    }
    return false;
}

// The rows of a list of several columns a dump shows: a folder of a hundred thousand files
// would have each one looked at for its size and date.
constexpr int kMaxDumpedRows = 200;

// The headers and the first rows' texts of a list of several columns (the file list: name,
// size, type, date); false for a widget that is none.
bool ColumnsOf(const QWidget* widget, QJsonArray* headers, QJsonArray* rows) {
    const auto* view = qobject_cast<const QAbstractItemView*>(widget);
    // A header is a view of its list's model, not a list of its own.
    if (qobject_cast<const QHeaderView*>(widget)) return false;
    const QAbstractItemModel* model = view ? view->model() : nullptr;
    const QModelIndex root = view ? view->rootIndex() : QModelIndex();
    if (!model || model->columnCount(root) < 2) return false;
    const int columns = model->columnCount(root);
    for (int column = 0; column < columns; ++column)
        headers->append(model->headerData(column, Qt::Horizontal).toString());
    for (int row = 0; row < std::min(model->rowCount(root), kMaxDumpedRows); ++row) {
        QJsonArray cells;
        for (int column = 0; column < columns; ++column)
            cells.append(model->index(row, column, root).data(Qt::DisplayRole).toString());
        rows->append(cells);
    }
    return true;
}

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
    const auto insertDefined = [&entry](const char* key, const QJsonValue& value) {
        if (!value.isUndefined()) entry.insert(QLatin1String(key), value);
    };
    insertDefined("readOnly", ReadOnlyOf(widget));
    insertDefined("checked", CheckedOf(widget));
    insertDefined("indicator", IndicatorOf(widget));
    insertDefined("inView", InViewOf(widget, control));
    QJsonArray entries;
    int current = -1;
    if (ListOf(widget, &entries, &current)) {
        entry.insert("entries", entries);
        entry.insert("currentIndex", current);
    }
    QJsonArray headers, rows;
    if (ColumnsOf(widget, &headers, &rows)) {
        entry.insert("headers", headers);
        entry.insert("rows", rows);
    }
    if (!widget->accessibleName().isEmpty())
        entry.insert("accessibleName", widget->accessibleName());
    return entry;
}

}  // namespace

QJsonObject CFrameWidgetDump::Dump(QWidget* control) {
    QJsonObject dump;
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
    // Views and tab pages not shown yet make their controls for the dump.
    BuildDeferredViewsWithin(control);
    for (QWidget* widget : control->findChildren<QWidget*>()) {
        if (widget->window() != frame) continue;
        widgets.append(Describe(widget, control));
    }
    dump.insert("widgets", widgets);
    return dump;
}

}  // namespace tavrik
