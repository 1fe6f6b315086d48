#include "support/keyringsandbox.h"

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QTest>

namespace quillmere {

namespace {

QDBusMessage secretCall(const QString &path, const QString &interface, const QString &method) {
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"), path,
                                          interface, method);
}

} // namespace

KeyringSandbox::~KeyringSandbox() {
    stopTestProcess(m_daemon);
}

bool KeyringSandbox::start(QString *error) {
    if (!m_home.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    if (!m_bus.start(error))
        return false;
    QDir(m_home.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(m_home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       m_home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                       m_home.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_daemon.setProcessEnvironment(environment);
    // Its complaints about the prompter double's empty answers would only be noise.
    m_daemon.setStandardOutputFile(QProcess::nullDevice());
    m_daemon.setStandardErrorFile(QProcess::nullDevice());
    m_daemon.start(QStringLiteral("gnome-keyring-daemon"),
                   {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                    QStringLiteral("--components=secrets")});
    if (!m_daemon.waitForStarted(5000)) {
        *error = QStringLiteral("gnome-keyring-daemon did not start: ") + m_daemon.errorString();
        return false;
    }
    m_daemon.write(password.toUtf8());
    m_daemon.closeWriteChannel();
    QDBusConnectionInterface *daemon = connection().interface();
    const bool up = QTest::qWaitFor(
        [&] {
            return m_daemon.state() != QProcess::Running ||
                   daemon->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
        },
        10000);
    if (!up || m_daemon.state() != QProcess::Running) {
        *error = QStringLiteral("gnome-keyring did not come up on the private bus");
        return false;
    }
    return true;
}

QDBusObjectPath KeyringSandbox::defaultCollection() const {
    QDBusMessage call =
        secretCall(QStringLiteral("/org/freedesktop/secrets"),
                   QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
    call << QStringLiteral("default");
    const QDBusReply<QDBusObjectPath> reply = connection().call(call, QDBus::Block, 5000);
    return reply.isValid() ? reply.value() : QDBusObjectPath();
}

bool KeyringSandbox::lock() const {
    QDBusMessage call =
        secretCall(QStringLiteral("/org/freedesktop/secrets"),
                   QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
    call << QVariant::fromValue(QList<QDBusObjectPath>{defaultCollection()});
    return connection().call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

bool KeyringSandbox::unlockWithPassword() const {
    QDBusMessage open =
        secretCall(QStringLiteral("/org/freedesktop/secrets"),
                   QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("OpenSession"));
    open << QStringLiteral("plain") << QVariant::fromValue(QDBusVariant(QString()));
    const QDBusMessage opened = connection().call(open, QDBus::Block, 5000);
    if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() < 2)
        return false;
    const auto session = opened.arguments().at(1).value<QDBusObjectPath>();
    QDBusMessage call =
        secretCall(QStringLiteral("/org/freedesktop/secrets"),
                   QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
                   QStringLiteral("UnlockWithMasterPassword"));
    QDBusArgument secret;
    secret.beginStructure();
    secret << session << QByteArray() << password.toUtf8() << QStringLiteral("text/plain");
    secret.endStructure();
    call << QVariant::fromValue(defaultCollection()) << QVariant::fromValue(secret);
    return connection().call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

bool KeyringSandbox::isLocked() const {
    QDBusMessage call =
        secretCall(defaultCollection().path(), QStringLiteral("org.freedesktop.DBus.Properties"),
                   QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    const QDBusReply<QDBusVariant> reply = connection().call(call, QDBus::Block, 5000);
    return !reply.isValid() || reply.value().variant().toBool();
}

} // namespace quillmere
