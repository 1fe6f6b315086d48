#include "support/dbussandbox.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUuid>

namespace quillmere {

namespace {

const QString notificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");

QVariant plainValue(const QVariant &value) {
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return value;
    const auto argument = value.value<QDBusArgument>();
    const QString signature = argument.currentSignature();
    if (signature == QLatin1String("as"))
        return qdbus_cast<QStringList>(argument);
    if (signature == QLatin1String("a{sv}"))
        return qdbus_cast<QVariantMap>(argument);
    return value;
}

} // namespace

void stopTestProcess(QProcess &process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

DBusSandbox::DBusSandbox() = default;

DBusSandbox::~DBusSandbox() {
    stopNotificationServer();
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
    if (m_daemon)
        stopTestProcess(*m_daemon);
}

bool DBusSandbox::start(QString *error) {
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    file.write(QStringLiteral(
                   "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                   "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig>\n"
                   "  <type>session</type>\n"
                   "  <listen>unix:dir=%1</listen>\n"
                   "  <auth>EXTERNAL</auth>\n"
                   "  <policy context=\"default\">\n"
                   "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                   "    <allow eavesdrop=\"true\"/>\n"
                   "    <allow own=\"*\"/>\n"
                   "  </policy>\n"
                   "</busconfig>\n")
                   .arg(m_dir.path())
                   .toUtf8());
    file.close();

    m_daemon = std::make_unique<QProcess>();
    m_daemon->setProcessChannelMode(QProcess::SeparateChannels);
    m_daemon->start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--config-file=") + config, QStringLiteral("--print-address=1"),
                     QStringLiteral("--nofork")});
    if (!m_daemon->waitForStarted(5000)) {
        *error = QStringLiteral("dbus-daemon did not start: ") + m_daemon->errorString();
        return false;
    }
    QByteArray output;
    while (!output.contains('\n')) {
        if (!m_daemon->waitForReadyRead(5000)) {
            *error = QStringLiteral("dbus-daemon printed no address: ") +
                     QString::fromLocal8Bit(m_daemon->readAllStandardError());
            return false;
        }
        output += m_daemon->readAllStandardOutput();
    }
    m_address = QString::fromUtf8(output.left(output.indexOf('\n')).trimmed());
    m_connectionName = QStringLiteral("quillmere-test-") + QUuid::createUuid().toString();
    const QDBusConnection bus = QDBusConnection::connectToBus(m_address, m_connectionName);
    if (!bus.isConnected()) {
        *error = QStringLiteral("cannot connect to the private bus: ") + bus.lastError().message();
        return false;
    }
    return true;
}

QDBusConnection DBusSandbox::connection() const {
    return QDBusConnection(m_connectionName);
}

bool DBusSandbox::startNotificationServer(const QString &capabilities, QString *error) {
    stopNotificationServer();
    const QByteArray parameters =
        QJsonDocument(QJsonObject{{QStringLiteral("capabilities"), capabilities}})
            .toJson(QJsonDocument::Compact);
    m_server = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    m_server->setProcessEnvironment(environment);
    m_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Debian's interpreter: another python3 on PATH may lack the module.
    m_server->start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session"),
                     QStringLiteral("--template"), QStringLiteral("notification_daemon"),
                     QStringLiteral("-p"), QString::fromUtf8(parameters)});
    if (!m_server->waitForStarted(5000)) {
        *error = QStringLiteral("dbusmock did not start: ") + m_server->errorString();
        m_server.reset();
        return false;
    }
    QDBusConnectionInterface *bus = connection().interface();
    const bool up = QTest::qWaitFor(
        [&] {
            return m_server->state() != QProcess::Running ||
                   bus->isServiceRegistered(notificationsService).value();
        },
        10000);
    if (!up || m_server->state() != QProcess::Running) {
        *error = QStringLiteral("the notification server did not come up");
        stopNotificationServer();
        return false;
    }
    m_serverCapabilities = capabilities;
    return true;
}

void DBusSandbox::stopNotificationServer() {
    if (!m_server)
        return;
    stopTestProcess(*m_server);
    m_server.reset();
    m_serverCapabilities.clear();
    QDBusConnectionInterface *bus = connection().interface();
    if (bus) {
        // A name that lingers shows up as a failure of the test that needs it gone.
        [[maybe_unused]] const bool gone = QTest::qWaitFor(
            [&] { return !bus->isServiceRegistered(notificationsService).value(); }, 5000);
    }
}

QList<QVariantList> DBusSandbox::methodCalls(const QString &method) const {
    QDBusMessage call = QDBusMessage::createMethodCall(
        notificationsService, notificationsPath, mockInterface, QStringLiteral("GetMethodCalls"));
    call << method;
    const QDBusMessage reply = connection().call(call, QDBus::Block, 5000);
    QList<QVariantList> calls;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return calls;
    const auto list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        list.beginStructure();
        qulonglong timestamp = 0;
        list >> timestamp;
        QVariantList args;
        list.beginArray();
        while (!list.atEnd()) {
            QDBusVariant value;
            list >> value;
            args.append(plainValue(value.variant()));
        }
        list.endArray();
        list.endStructure();
        calls.append(args);
    }
    list.endArray();
    return calls;
}

bool DBusSandbox::emitServerSignal(const QString &name, const QString &signature,
                                   const QVariantList &args) {
    QDBusMessage call = QDBusMessage::createMethodCall(notificationsService, notificationsPath,
                                                       mockInterface, QStringLiteral("EmitSignal"));
    call << notificationsService << name << signature << args;
    return connection().call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

bool DBusSandbox::replaceServerMethod(const QString &name, const QString &inSignature,
                                      const QString &outSignature, const QString &code) {
    QDBusMessage call = QDBusMessage::createMethodCall(notificationsService, notificationsPath,
                                                       mockInterface, QStringLiteral("AddMethod"));
    call << notificationsService << name << inSignature << outSignature << code;
    return connection().call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

} // namespace quillmere
