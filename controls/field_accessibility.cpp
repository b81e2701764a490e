#include "tavrik/controls/field_accessibility.h"

#include "tavrik/controls/combo_box_accessible.h"
#include "tavrik/controller/accessible_roles.h"
#include "tavrik/controller/dynamic_property.h"

#include <QAccessible>
#include <QComboBox>
#include <QVariant>
#include <QWidget>

namespace tavrik {

namespace {

constexpr const char* kToldStateProperty = "tavrikToldState";

// Asked for each class of the object from the most derived one up, before Qt's own factory
// (the last one installed is asked first): a drop-down list of any class, the folder box among
// them, answered at the object's own class; the classes above it cost one compare.
QAccessibleInterface* FieldAccessible(const QString& key, QObject* object) {
    if (!object || !object->isWidgetType() ||
        key != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (auto* combo = qobject_cast<QComboBox*>(object)) return new CComboBoxAccessible(combo);
    return nullptr;
}

QWidget* Notice(QWidget* window) {
    const QString name = QString::fromLatin1(kFieldStateNoticeName);
    if (auto* notice = window->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly)) return notice;
    auto* notice = new QWidget;
    notice->setObjectName(name);
    // Nothing to see: a notification read by its name, hidden from a reader while it has none.
    MarkAsReadOut(notice, QAccessible::Notification);
    notice->setFocusPolicy(Qt::NoFocus);
    notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    notice->setParent(window);
    notice->setGeometry(0, 0, 0, 0);
    return notice;
}

}  // namespace

void InstallFieldAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&FieldAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

void TellFieldState(QWidget* field, const QString& stateText) {
    static const QByteArray kToldState(kToldStateProperty);
    if (!field || DynamicProperty(field, kToldState).toString() == stateText) return;
    field->setProperty(kToldStateProperty, stateText);
    if (stateText.isEmpty() || !field->hasFocus()) return;
    QWidget* notice = Notice(field->window());
    notice->hide();
    notice->setAccessibleName(stateText);
    // Orca speaks a notification when it appears.
    notice->show();
}

}  // namespace tavrik
