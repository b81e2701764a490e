#include "tavrik/controller/accessible_roles.h"

#include "tavrik/controller/dynamic_property.h"

#include <QAccessibleWidget>
#include <QByteArray>
#include <QFrame>
#include <QLabel>
#include <QVariant>
#include <QWidget>

namespace tavrik {

namespace {

constexpr const char* kRoleProperty = "_tavrik_accessible_role";
constexpr const char* kReadOutProperty = "_tavrik_accessible_read_out";

// A QFrame that Qt has nothing more specific for: a panel inside a window, a separator when
// it is drawn as a line. Asked each time, since a frame may become a window or change shape.
class CFrameAccessible : public QAccessibleWidget {
public:
    explicit CFrameAccessible(QFrame* frame) : QAccessibleWidget(frame) {}

    QAccessible::Role role() const override {
        const auto* frame = static_cast<const QFrame*>(widget());
        if (frame->isWindow()) return QAccessible::Border;
        const QFrame::Shape shape = frame->frameShape();
        if (shape == QFrame::HLine || shape == QFrame::VLine) return QAccessible::Separator;
        return QAccessible::Pane;
    }
};

// A widget with a role of its own and its children as they are (a status bar).
class CRoleAccessible : public QAccessibleWidget {
public:
    CRoleAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}
};

// A leaf read by its accessible name; what its child widgets show is in that name.
class CReadOutAccessible : public QAccessibleWidget {
public:
    CReadOutAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QString text(QAccessible::Text t) const override {
        const QString name = widget()->accessibleName();
        if (t == QAccessible::Name) return name;
        const QString text = QAccessibleWidget::text(t);
        // Without a description of its own Qt describes a widget by its tooltip, which here
        // says no more than the name.
        const bool tooltipOnly = widget()->accessibleDescription().isEmpty();
        return t == QAccessible::Description && tooltipOnly && text == name ? QString() : text;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (widget()->accessibleName().isEmpty()) state.invisible = true;
        return state;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
};

// The role the widget was given; invalid for most widgets, which have no dynamic property.
QVariant MarkedRole(const QWidget* widget) {
    static const QByteArray kRole(kRoleProperty);
    return DynamicProperty(widget, kRole);
}

// Asked for each class of the object from its own up, for every widget whose accessibility
// anyone asks for (Qt does for every accessible text set, reader or not): a marked widget is
// answered at its own class, a frame at QFrame; every other class costs a compare.
QAccessibleInterface* AccessibleRoleFactory(const QString& key, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    const bool ownClass = key == QLatin1String(object->metaObject()->className());
    if (ownClass && object->metaObject() == &QLabel::staticMetaObject) {
        if (auto* label = dynamic_cast<CReadOutLabel*>(widget))
            return new CReadOutAccessible(widget, label->ReadOutRole());
    }
    const QVariant role = ownClass ? MarkedRole(widget) : QVariant();
    if (role.isValid()) {
        const auto value = static_cast<QAccessible::Role>(role.toInt());
        if (widget->property(kReadOutProperty).toBool())
            return new CReadOutAccessible(widget, value);
        return new CRoleAccessible(widget, value);
    }
    // Reached only by frames whose own classes no factory knows.
    if (key == QLatin1String("QFrame")) {
        if (auto* frame = qobject_cast<QFrame*>(widget)) return new CFrameAccessible(frame);
    }
    return nullptr;
}

void Mark(QWidget* widget, QAccessible::Role role, bool readOut) {
    InstallAccessibleRoles();
    if (!widget) return;
    widget->setProperty(kRoleProperty, static_cast<int>(role));
    widget->setProperty(kReadOutProperty, readOut);
}

}  // namespace

void InstallAccessibleRoles() {
    static const bool installed = [] {
        QAccessible::installFactory(&AccessibleRoleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

CReadOutLabel::CReadOutLabel(QWidget* parent, QAccessible::Role role)
    : QLabel(parent), m_role(role) {
    InstallAccessibleRoles();
}

void MarkAsStatusBar(QWidget* widget) {
    Mark(widget, QAccessible::StatusBar, false);
}

void MarkAsReadOut(QWidget* widget, QAccessible::Role role) {
    Mark(widget, role, true);
}

void SetReadOutName(QWidget* widget, const QString& name) {
    if (!widget) return;
    const QString before = widget->accessibleName();
    if (before == name) return;
    widget->setAccessibleName(name);
    if (before.isEmpty() == name.isEmpty()) return;
    QAccessible::State changed;
    changed.invisible = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

}  // namespace tavrik
