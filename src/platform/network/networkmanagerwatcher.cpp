#include "platform/network/networkmanagerwatcher.h"

#include "core/util/logging.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace quillmere {

namespace {

const QString service = QStringLiteral("org.freedesktop.NetworkManager");
const QString objectPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString interfaceName = QStringLiteral("org.freedesktop.NetworkManager");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString stateProperty = QStringLiteral("State");
const QString stateChangedSignal = QStringLiteral("StateChanged");
const QString propertiesChangedSignal = QStringLiteral("PropertiesChanged");

constexpr quint32 unknownState = 0;
constexpr quint32 asleepState = 10;
constexpr quint32 disconnectedState = 20;
constexpr quint32 disconnectingState = 30;

// State is a uint32; a value of any other type tells nothing.
quint32 stateFrom(const QVariant &value) {
    return value.metaType() == QMetaType::fromType<uint>() ? value.toUInt() : unknownState;
}

} // namespace

NetworkManagerWatcher::NetworkManagerWatcher(const QDBusConnection &bus, QObject *parent)
    : NetworkAvailability(parent)
    , m_bus(bus) {
    if (!m_bus.isConnected()) {
        qCDebug(lcNetwork) << "Not connected to D-Bus; the network state is not watched";
        return;
    }
    m_owner =
        new QDBusServiceWatcher(service, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_owner, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) {
                onOwnerChanged(newOwner);
            });
    // Bound to the name: only its owner, NetworkManager itself, is heard, never a look-alike.
    const bool listening =
        m_bus.connect(service, objectPath, interfaceName, stateChangedSignal, this,
                      SLOT(onStateChanged(uint))) &&
        m_bus.connect(service, objectPath, propertiesInterface, propertiesChangedSignal, this,
                      SLOT(onPropertiesChanged(QString, QVariantMap)));
    if (!listening)
        qCWarning(lcNetwork) << "Cannot listen for changes of the network state";
    readState();
}

NetworkManagerWatcher::~NetworkManagerWatcher() {
    if (!m_bus.isConnected())
        return;
    m_bus.disconnect(service, objectPath, interfaceName, stateChangedSignal, this,
                     SLOT(onStateChanged(uint)));
    m_bus.disconnect(service, objectPath, propertiesInterface, propertiesChangedSignal, this,
                     SLOT(onPropertiesChanged(QString, QVariantMap)));
}

bool NetworkManagerWatcher::meansOffline(quint32 state) {
    // Asleep, disconnected or disconnecting only: a local or site network may still reach the
    // game through a proxy, and "unknown" is no evidence at all.
    return state == asleepState || state == disconnectedState || state == disconnectingState;
}

void NetworkManagerWatcher::onStateChanged(uint state) {
    setOffline(meansOffline(state));
}

void NetworkManagerWatcher::onPropertiesChanged(const QString &changedInterface,
                                                const QVariantMap &changed) {
    if (changedInterface != interfaceName)
        return;
    const auto state = changed.constFind(stateProperty);
    if (state != changed.constEnd())
        setOffline(meansOffline(stateFrom(*state)));
}

void NetworkManagerWatcher::readState() {
    QDBusMessage get = QDBusMessage::createMethodCall(service, objectPath, propertiesInterface,
                                                      QStringLiteral("Get"));
    get << interfaceName << stateProperty;
    // Asking must not start NetworkManager where it is not meant to run.
    get.setAutoStartService(false);
    // Only the newest answer counts: an older one may come late from an owner since replaced.
    delete m_read;
    m_read = new QDBusPendingCallWatcher(m_bus.asyncCall(get), this);
    connect(m_read, &QDBusPendingCallWatcher::finished, this, &NetworkManagerWatcher::onStateRead);
}

void NetworkManagerWatcher::onStateRead(QDBusPendingCallWatcher *call) {
    call->deleteLater();
    m_read = nullptr;
    const QDBusPendingReply<QDBusVariant> reply = *call;
    if (reply.isError()) {
        qCDebug(lcNetwork) << "NetworkManager's state is not known:" << reply.error().message();
        setOffline(false);
        return;
    }
    setOffline(meansOffline(stateFrom(reply.value().variant())));
}

void NetworkManagerWatcher::onOwnerChanged(const QString &newOwner) {
    if (newOwner.isEmpty()) {
        qCDebug(lcNetwork) << "NetworkManager left the bus; the network state is unknown";
        // Whatever the old owner may still answer no longer counts.
        delete m_read;
        m_read = nullptr;
        setOffline(false);
        return;
    }
    readState();
}

void NetworkManagerWatcher::setOffline(bool offline) {
    if (offline == m_offline)
        return;
    m_offline = offline;
    qCInfo(lcNetwork) << (offline ? "NetworkManager reports no network; polls are paused"
                                  : "Network reachable again");
    if (offline)
        Q_EMIT wentOffline();
    else
        Q_EMIT cameBack();
}

} // namespace quillmere
