#include "platform/tray/dbusmenuadaptor.h"

#include "platform/tray/traymenu.h"

namespace quillmere {

DBusMenuAdaptor::DBusMenuAdaptor(TrayMenu *menu)
    : QDBusAbstractAdaptor(menu)
    , m_menu(menu) {}

uint DBusMenuAdaptor::GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames,
                                DBusMenuLayoutItem &layout) {
    if (!m_menu->hasItem(parentId)) {
        m_menu->refuseUnknownItem(parentId);
        return 0;
    }
    layout = m_menu->layout(parentId, recursionDepth, propertyNames);
    return m_menu->revision();
}

QList<DBusMenuItem> DBusMenuAdaptor::GetGroupProperties(const QList<int> &ids,
                                                        const QStringList &propertyNames) {
    // Unknown ids are left out rather than failing the whole call.
    QList<DBusMenuItem> items;
    for (const int id : ids) {
        if (m_menu->hasItem(id))
            items.append({id, m_menu->properties(id, propertyNames)});
    }
    return items;
}

QDBusVariant DBusMenuAdaptor::GetProperty(int id, const QString &name) {
    const QVariantMap properties = m_menu->properties(id, {name});
    if (!m_menu->hasItem(id) || !properties.contains(name)) {
        m_menu->refuseUnknownItem(id);
        return QDBusVariant(QVariant(QString()));
    }
    return QDBusVariant(properties.value(name));
}

void DBusMenuAdaptor::Event(int id, const QString &eventId, const QDBusVariant &data,
                            uint timestamp) {
    Q_UNUSED(data)
    Q_UNUSED(timestamp)
    if (!m_menu->handleEvent(id, eventId))
        m_menu->refuseUnknownItem(id);
}

QList<int> DBusMenuAdaptor::EventGroup(const QList<DBusMenuEvent> &events) {
    QList<int> unknown;
    for (const DBusMenuEvent &event : events) {
        if (!m_menu->handleEvent(event.id, event.eventId))
            unknown.append(event.id);
    }
    if (!events.isEmpty() && unknown.size() == events.size())
        m_menu->refuseUnknownItem(unknown.constFirst());
    return unknown;
}

// The menu never changes while it is open, so no host needs to fetch it again.
bool DBusMenuAdaptor::AboutToShow(int id) {
    if (!m_menu->hasItem(id))
        m_menu->refuseUnknownItem(id);
    return false;
}

QList<int> DBusMenuAdaptor::AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors) {
    idErrors.clear();
    for (const int id : ids) {
        if (!m_menu->hasItem(id))
            idErrors.append(id);
    }
    return {};
}

} // namespace quillmere
