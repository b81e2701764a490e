#include "tavrik/controls/field_accessibility.h"

#include "tavrik/controls/combo_box_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QByteArray>
#include <QComboBox>
#include <QVariant>
#include <QWidget>

namespace tavrik {

namespace {

constexpr const char* kToldStateProperty = "tavrikToldState";
constexpr const char* kNoticeProperty = "tavrikFieldStateNotice";

// What the field states are told through: nothing to see, a notification by its name to a
// reader.
class CNoticeAccessible : public QAccessibleWidget {
public:
    explicit CNoticeAccessible(QWidget* notice)
        : QAccessibleWidget(notice, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? widget()->accessibleName() : QString();
    }
};

// Asked for each class of the object from the most derived one up, before Qt's own factory
// (the last one installed is asked first): a drop-down list of any class, the folder box among
// them, and the notice.
// Both are answered at the object's own class (the notice is a plain QWidget); the classes
// above it, which Qt asks next for a widget no factory answered, cost one compare.
QAccessibleInterface* FieldAccessible(const QString& key, QObject* object) {
    if (!object || !object->isWidgetType() ||
        key != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (auto* combo = qobject_cast<QComboBox*>(object)) return new CComboBoxAccessible(combo);
    // Looked up only on a widget with dynamic properties: most have none.
    static const QByteArray kNotice(kNoticeProperty);
    if (key == QLatin1String("QWidget") && object->dynamicPropertyNames().contains(kNotice) &&
        object->property(kNoticeProperty).toBool())
        return new CNoticeAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

QWidget* Notice(QWidget* window) {
    const QString name = QString::fromLatin1(kFieldStateNoticeName);
    if (auto* notice = window->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly)) return notice;
    auto* notice = new QWidget;
    notice->setObjectName(name);
    notice->setProperty(kNoticeProperty, true);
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
    if (!field || field->property(kToldStateProperty).toString() == stateText) return;
    field->setProperty(kToldStateProperty, stateText);
    if (stateText.isEmpty() || !field->hasFocus()) return;
    QWidget* notice = Notice(field->window());
    notice->hide();
    notice->setAccessibleName(stateText);
    // Orca speaks a notification when it appears.
    notice->show();
}

}  // namespace tavrik
