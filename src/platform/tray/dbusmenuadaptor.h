#pragma once

#include "platform/tray/dbusmenutypes.h"

#include <QDBusAbstractAdaptor>
#include <QDBusVariant>
#include <QList>
#include <QString>
#include <QStringList>

namespace quillmere {

class TrayMenu;

// The com.canonical.dbusmenu interface of a TrayMenu: what panels call to draw the tray item's
// menu and to report clicks on it.
class DBusMenuAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    explicit DBusMenuAdaptor(TrayMenu *menu);
    Q_DISABLE_COPY_MOVE(DBusMenuAdaptor)

    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

public Q_SLOTS:
    uint GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames,
                   quillmere::DBusMenuLayoutItem &layout);
    QList<quillmere::DBusMenuItem> GetGroupProperties(const QList<int> &ids,
                                                      const QStringList &propertyNames);
    QDBusVariant GetProperty(int id, const QString &name);
    void Event(int id, const QString &eventId, const QDBusVariant &data, uint timestamp);
    QList<int> EventGroup(const QList<quillmere::DBusMenuEvent> &events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors);

Q_SIGNALS:
    void ItemsPropertiesUpdated(const QList<quillmere::DBusMenuItem> &updatedProps,
                                const QList<quillmere::DBusMenuItemKeys> &removedProps);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    TrayMenu *m_menu;
};

} // namespace quillmere
