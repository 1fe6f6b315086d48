#pragma once

#include <QDBusConnection>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QUuid>

namespace quillmere {

// Test double of a panel's StatusNotifierWatcher, shared by the tray tests.
inline const QString recordingWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

// A panel's watcher reduced to what items talk to: it records every registration.
class RecordingWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registrations)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    explicit RecordingWatcher(bool hostRegistered)
        : m_hostRegistered(hostRegistered) {}

    bool isHostRegistered() const { return m_hostRegistered; }
    int protocolVersion() const { return 0; }
    QStringList registrations() const {
        QMutexLocker lock(&m_mutex);
        return m_registrations;
    }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service) {
        {
            QMutexLocker lock(&m_mutex);
            m_registrations.append(service);
        }
        Q_EMIT StatusNotifierItemRegistered(service);
    }

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString &service);

private:
    const bool m_hostRegistered;
    mutable QMutex m_mutex;
    QStringList m_registrations;
};

// Runs a RecordingWatcher on its own connection and thread, so the test may call anything on
// the bus synchronously while the item, on the main thread, keeps answering.
class WatcherHost {
public:
    WatcherHost(const QString &address, bool hostRegistered)
        : m_connectionName(QStringLiteral("sni-watcher-") + QUuid::createUuid().toString())
        , m_connection(QDBusConnection::connectToBus(address, m_connectionName))
        , m_watcher(new RecordingWatcher(hostRegistered)) {
        m_thread.start();
        m_watcher->moveToThread(&m_thread);
    }
    ~WatcherHost() {
        vanish();
        // Deleted in its own thread, which runs pending deletions as it finishes.
        m_watcher->deleteLater();
        m_thread.quit();
        m_thread.wait();
        QDBusConnection::disconnectFromBus(m_connectionName);
    }
    WatcherHost(const WatcherHost &) = delete;
    WatcherHost &operator=(const WatcherHost &) = delete;

    // Exporting gives the watcher a helper child, which must be made in the watcher's thread.
    bool appear() {
        bool ok = false;
        QMetaObject::invokeMethod(
            m_watcher,
            [this, &ok] {
                ok = m_connection.registerObject(
                         QStringLiteral("/StatusNotifierWatcher"), m_watcher,
                         QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                             QDBusConnection::ExportAllProperties) &&
                     m_connection.registerService(recordingWatcherService);
            },
            Qt::BlockingQueuedConnection);
        return ok;
    }
    void vanish() {
        QMetaObject::invokeMethod(
            m_watcher,
            [this] {
                m_connection.unregisterService(recordingWatcherService);
                m_connection.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
            },
            Qt::BlockingQueuedConnection);
    }
    QStringList registrations() const { return m_watcher->registrations(); }
    QDBusConnection connection() const { return m_connection; }

private:
    QString m_connectionName;
    QDBusConnection m_connection;
    QThread m_thread;
    // Owned; deleted in its thread.
    RecordingWatcher *m_watcher;
};

} // namespace quillmere
