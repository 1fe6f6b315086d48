#pragma once

#include <QDBusVariant>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QDBusArgument;

namespace quillmere {

// The D-Bus types of the com.canonical.dbusmenu interface.

// One item and its properties, (ia{sv}).
struct DBusMenuItem {
    int id = 0;
    QVariantMap properties;
};

// Property names removed from one item, (ias).
struct DBusMenuItemKeys {
    int id = 0;
    QStringList names;
};

// An item with the subtree below it, (ia{sv}av): each child travels as a variant holding the
// same structure.
struct DBusMenuLayoutItem {
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayoutItem> children;
};

// One event of EventGroup, (isvu).
struct DBusMenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};

QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuItem &item);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuItem &item);
QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuItemKeys &keys);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuItemKeys &keys);
QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuLayoutItem &item);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuLayoutItem &item);
QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuEvent &event);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuEvent &event);

// Registers the types with QtDBus; safe to call more than once.
void registerDBusMenuTypes();

} // namespace quillmere

Q_DECLARE_METATYPE(quillmere::DBusMenuItem)
Q_DECLARE_METATYPE(quillmere::DBusMenuItemKeys)
Q_DECLARE_METATYPE(quillmere::DBusMenuLayoutItem)
Q_DECLARE_METATYPE(quillmere::DBusMenuEvent)
