#include "platform/tray/traymenu.h"

#include "platform/tray/dbusmenuadaptor.h"

#include <QCoreApplication>
#include <QDBusError>

namespace quillmere {

namespace {

const QString childrenDisplay = QStringLiteral("children-display");

QVariantMap filtered(const QVariantMap &all, const QStringList &names) {
    if (names.isEmpty())
        return all;
    QVariantMap kept;
    for (const QString &name : names) {
        const auto it = all.constFind(name);
        if (it != all.constEnd())
            kept.insert(name, *it);
    }
    return kept;
}

} // namespace

const QList<TrayMenu::Entry> &TrayMenu::entries() {
    static const QList<Entry> list{
        {1, QCoreApplication::translate("TrayMenu", "Open Quillmere"), Action::openPanel},
        // Numbered after the others: a host may still hold the ids it was given before.
        {6, QCoreApplication::translate("TrayMenu", "Recent Alerts…"), Action::recentAlerts},
        {2, QCoreApplication::translate("TrayMenu", "Refresh Now"), Action::refreshNow},
        {3, QCoreApplication::translate("TrayMenu", "Settings…"), Action::openSettings},
        {4, QString(), std::nullopt},
        {5, QCoreApplication::translate("TrayMenu", "Quit"), Action::quit},
    };
    return list;
}

// Not Qt's own "/MenuBar", which its tray and global-menu code may claim on the same bus.
QString TrayMenu::objectPath() {
    return QStringLiteral("/TrayMenu");
}

TrayMenu::TrayMenu(QObject *parent)
    : QObject(parent) {
    registerDBusMenuTypes();
    m_adaptor = new DBusMenuAdaptor(this);
}

TrayMenu::~TrayMenu() {
    if (m_exported)
        m_connection.unregisterObject(objectPath());
}

bool TrayMenu::exportOn(const QDBusConnection &connection) {
    if (m_exported)
        return true;
    m_connection = connection;
    m_exported = m_connection.isConnected() &&
                 m_connection.registerObject(objectPath(), this, QDBusConnection::ExportAdaptors);
    return m_exported;
}

bool TrayMenu::hasItem(int id) const {
    if (id == 0)
        return true;
    for (const Entry &entry : entries()) {
        if (entry.id == id)
            return true;
    }
    return false;
}

QVariantMap TrayMenu::properties(int id, const QStringList &names) const {
    if (id == 0)
        return filtered({{childrenDisplay, QStringLiteral("submenu")}}, names);
    for (const Entry &entry : entries()) {
        if (entry.id != id)
            continue;
        QVariantMap all{{QStringLiteral("enabled"), true}, {QStringLiteral("visible"), true}};
        if (entry.action)
            all.insert(QStringLiteral("label"), entry.label);
        else
            all.insert(QStringLiteral("type"), QStringLiteral("separator"));
        return filtered(all, names);
    }
    return {};
}

DBusMenuLayoutItem TrayMenu::layout(int id, int depth, const QStringList &names) const {
    DBusMenuLayoutItem item;
    item.id = id;
    item.properties = properties(id, names);
    // Only the menu itself has children.
    if (id == 0 && depth != 0) {
        for (const Entry &entry : entries())
            item.children.append(layout(entry.id, depth < 0 ? depth : depth - 1, names));
    }
    return item;
}

bool TrayMenu::handleEvent(int id, const QString &eventId) {
    if (!hasItem(id))
        return false;
    if (eventId != QLatin1String("clicked"))
        return true;
    for (const Entry &entry : entries()) {
        if (entry.id == id && entry.action) {
            const Action action = *entry.action;
            // After the reply: a host waiting on Event must not see us quit or open windows
            // in the middle of its call.
            QMetaObject::invokeMethod(
                this, [this, action] { Q_EMIT triggered(action); }, Qt::QueuedConnection);
        }
    }
    return true;
}

void TrayMenu::refuseUnknownItem(int id) {
    if (calledFromDBus())
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("No menu item %1").arg(id));
}

} // namespace quillmere
