#pragma once

#include "platform/tray/dbusmenutypes.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace quillmere {

class DBusMenuAdaptor;

// The tray item's context menu. Exported as com.canonical.dbusmenu for panels that draw the
// menu themselves, and listed for the classic tray icon, which builds a QMenu from the same
// entries. Choosing an entry emits triggered(); the application decides what it does.
class TrayMenu final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrayMenu)
public:
    enum class Action { openPanel, recentAlerts, refreshNow, openSettings, quit };
    Q_ENUM(Action)

    struct Entry {
        int id = 0;
        QString label;
        // None for a separator.
        std::optional<Action> action;
    };

    // The entries in menu order; ids start at 1 (0 is the menu itself).
    static const QList<Entry> &entries();
    static QString objectPath();

    explicit TrayMenu(QObject *parent = nullptr);
    ~TrayMenu() override;

    // Exports the menu at objectPath(); false when that failed.
    bool exportOn(const QDBusConnection &connection);
    bool isExported() const { return m_exported; }

    // The D-Bus side, used by the adaptor.
    bool hasItem(int id) const;
    // The item's properties, limited to `names` unless that is empty.
    QVariantMap properties(int id, const QStringList &names) const;
    // The item and `depth` levels below it (-1: all of them).
    DBusMenuLayoutItem layout(int id, int depth, const QStringList &names) const;
    uint revision() const { return 1; }
    // A host reports an event on an item; "clicked" chooses it. False for an unknown id.
    bool handleEvent(int id, const QString &eventId);
    // Answers the host's current call with an error about `id`. QtDBus gives the call's
    // context to the exported object, not to its adaptor.
    void refuseUnknownItem(int id);

Q_SIGNALS:
    // Emitted from the event loop, after the host's call was answered.
    void triggered(quillmere::TrayMenu::Action action);

private:
    DBusMenuAdaptor *m_adaptor = nullptr;
    QDBusConnection m_connection = QDBusConnection(QString());
    bool m_exported = false;
};

} // namespace quillmere
