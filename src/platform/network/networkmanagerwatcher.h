#pragma once

#include "core/services/networkavailability.h"

#include <QDBusConnection>
#include <QVariantMap>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

namespace quillmere {

// Whether the network is down, as NetworkManager tells on the system bus. Its state is read once
// at start and whenever NetworkManager (re)appears, then followed through its signals, so nothing
// wakes while the state stands still. Without a bus or without NetworkManager the network never
// counts as offline.
class NetworkManagerWatcher final : public NetworkAvailability {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NetworkManagerWatcher)
public:
    // Usually the system bus; tests hand in a private bus with a stand-in for NetworkManager.
    explicit NetworkManagerWatcher(const QDBusConnection &bus, QObject *parent = nullptr);
    ~NetworkManagerWatcher() override;
    bool isKnownOffline() const override { return m_offline; }

    // What one of NetworkManager's states (NMState) means for polling; pure, for tests.
    static bool meansOffline(quint32 state);

private Q_SLOTS:
    void onStateChanged(uint state);
    // The invalidated names are not read: NetworkManager always sends the new value.
    void onPropertiesChanged(const QString &interfaceName, const QVariantMap &changed);

private:
    void readState();
    void onStateRead(QDBusPendingCallWatcher *call);
    void onOwnerChanged(const QString &newOwner);
    void setOffline(bool offline);

    QDBusConnection m_bus;
    QDBusServiceWatcher *m_owner = nullptr;
    // The read whose answer is still awaited, if any.
    QDBusPendingCallWatcher *m_read = nullptr;
    bool m_offline = false;
};

} // namespace quillmere
