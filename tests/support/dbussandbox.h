#pragma once

#include <QDBusConnection>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

#include <memory>

namespace quillmere {

// A private message bus for one test program, with an optional recording notification server
// (python3-dbusmock's notification_daemon template) on it.
//
// The bus reads its own minimal configuration rather than the stock session one, so no service
// installed on the machine can be started on it: with no server running, the bus really has none.
class DBusSandbox {
public:
    DBusSandbox();
    ~DBusSandbox();
    DBusSandbox(const DBusSandbox &) = delete;
    DBusSandbox &operator=(const DBusSandbox &) = delete;

    // Starts the bus and connects to it. False with `error` set when that failed.
    bool start(QString *error);
    QString address() const { return m_address; }
    QDBusConnection connection() const;

    // Starts a notification server announcing these space-separated capabilities and waits until
    // it owns org.freedesktop.Notifications. A running server is stopped first.
    bool startNotificationServer(const QString &capabilities, QString *error);
    // Stops the server and waits until its name is gone from the bus.
    void stopNotificationServer();
    bool hasNotificationServer() const { return m_server != nullptr; }
    QString serverCapabilities() const { return m_serverCapabilities; }

    // The arguments of every recorded call of `method`, oldest first. Arrays of strings come back
    // as QStringList and a{sv} dictionaries as QVariantMap.
    QList<QVariantList> methodCalls(const QString &method) const;
    // Emits a signal of org.freedesktop.Notifications from the server.
    bool emitServerSignal(const QString &name, const QString &signature, const QVariantList &args);
    // Replaces a method of the server with Python code (see dbusmock's AddMethod).
    bool replaceServerMethod(const QString &name, const QString &inSignature,
                             const QString &outSignature, const QString &code);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_daemon;
    std::unique_ptr<QProcess> m_server;
    QString m_serverCapabilities;
    QString m_address;
    QString m_connectionName;
};

// Ends a helper process: asked first, killed if it does not go.
void stopTestProcess(QProcess &process);

} // namespace quillmere
