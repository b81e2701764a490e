// Reading a dynamic property of a widget that may well have none: QObject::property looks
// through every class's declared properties by name before its dynamic ones, which costs a
// view of thousands of widgets more than the look at the object's own list here.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QVariant>

namespace tavrik {

// The dynamic property `name`, invalid when the object has none of that name.
inline QVariant DynamicProperty(const QObject* object, const QByteArray& name) {
    return object->dynamicPropertyNames().contains(name) ? object->property(name.constData())
                                                          : QVariant();
}

}  // namespace tavrik
