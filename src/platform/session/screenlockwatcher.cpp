#include "platform/session/screenlockwatcher.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

#include <unistd.h>

namespace quillmere {

namespace {

Q_LOGGING_CATEGORY(lcLock, "com.quillmere.ScreenLock")

const QString login1Service = QStringLiteral("org.freedesktop.login1");
const QString login1Path = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

} // namespace

ScreenLockWatcher::ScreenLockWatcher(const QDBusConnection &systemBus,
                                     const QDBusConnection &sessionBus, QObject *parent)
    : QObject(parent)
    , m_system(systemBus)
    , m_session(sessionBus) {
    askLogind();
}

void ScreenLockWatcher::askLogind() {
    if (!m_system.isConnected()) {
        useScreenSaver();
        return;
    }
    const QString sessionId = qEnvironmentVariable("XDG_SESSION_ID");
    QDBusMessage call =
        sessionId.isEmpty()
            ? QDBusMessage::createMethodCall(login1Service, login1Path, managerInterface,
                                             QStringLiteral("GetSessionByPID"))
            : QDBusMessage::createMethodCall(login1Service, login1Path, managerInterface,
                                             QStringLiteral("GetSession"));
    if (sessionId.isEmpty())
        call << quint32(::getpid());
    else
        call << sessionId;
    auto *watcher = new QDBusPendingCallWatcher(m_system.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                const QDBusPendingReply<QDBusObjectPath> reply = *finished;
                if (reply.isError()) {
                    qCInfo(lcLock, "No logind session (%s); following the screen saver",
                           qUtf8Printable(reply.error().name()));
                    useScreenSaver();
                    return;
                }
                followSession(reply.value().path());
            });
}

void ScreenLockWatcher::followSession(const QString &path) {
    m_sessionPath = path;
    m_source = QStringLiteral("logind");
    m_system.connect(login1Service, path, propertiesInterface, QStringLiteral("PropertiesChanged"),
                     this, SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
    readLockedHint();
}

void ScreenLockWatcher::readLockedHint() {
    QDBusMessage get = QDBusMessage::createMethodCall(login1Service, m_sessionPath,
                                                      propertiesInterface, QStringLiteral("Get"));
    get << sessionInterface << QStringLiteral("LockedHint");
    auto *watcher = new QDBusPendingCallWatcher(m_system.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *finished;
                if (!reply.isError())
                    setLocked(reply.value().variant().toBool());
                Q_EMIT ready();
            });
}

void ScreenLockWatcher::sessionPropertiesChanged(const QString &interface,
                                                 const QVariantMap &changed,
                                                 const QStringList &invalidated) {
    if (interface != sessionInterface)
        return;
    const auto hint = changed.constFind(QStringLiteral("LockedHint"));
    if (hint != changed.constEnd())
        setLocked(hint->toBool());
    else if (invalidated.contains(QStringLiteral("LockedHint")))
        readLockedHint();
}

void ScreenLockWatcher::useScreenSaver() {
    m_source = QStringLiteral("screensaver");
    if (!m_session.isConnected()) {
        Q_EMIT ready();
        return;
    }
    m_session.connect(screenSaverService, screenSaverPath, screenSaverService,
                      QStringLiteral("ActiveChanged"), this, SLOT(screenSaverActiveChanged(bool)));
    const QDBusMessage get = QDBusMessage::createMethodCall(
        screenSaverService, screenSaverPath, screenSaverService, QStringLiteral("GetActive"));
    auto *watcher = new QDBusPendingCallWatcher(m_session.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                const QDBusPendingReply<bool> reply = *finished;
                if (!reply.isError())
                    setLocked(reply.value());
                Q_EMIT ready();
            });
}

void ScreenLockWatcher::screenSaverActiveChanged(bool active) {
    setLocked(active);
}

void ScreenLockWatcher::setLocked(bool locked) {
    if (locked == m_locked)
        return;
    m_locked = locked;
    Q_EMIT lockedChanged(locked);
}

} // namespace quillmere
