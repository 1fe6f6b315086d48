#include "platform/notify/dbusnotifier.h"

#include "core/services/urlopener.h"
#include "core/util/applicationid.h"
#include "core/util/clock.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDir>

#include <cstdio>

namespace quillmere {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");

QStringList travelAlertIdentifierList() {
    QStringList ids;
    for (const char *id : travelAlertIdentifiers)
        ids.append(QLatin1String(id));
    return ids;
}

} // namespace

DBusNotifier::DBusNotifier(const QDBusConnection &bus, UrlOpener &opener, const Clock &clock,
                           const QUrl &gameSiteBase, const QString &stateDir, SoundHook playSound,
                           LineWriter writeLine, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
    , m_opener(opener)
    , m_gameSiteBase(gameSiteBase)
    , m_playSound(std::move(playSound))
    , m_writeLine(std::move(writeLine))
    , m_scheduler(clock, stateDir + QStringLiteral("/pending-alerts.json")) {
    if (!m_scheduler.loadError().isEmpty())
        m_writeLine(QStringLiteral("Scheduled notification error: ") + m_scheduler.loadError());
    connect(&m_scheduler, &AlertScheduler::alertDue, this,
            [this](const PendingAlert &alert) { send(alert.title, alert.body, alert.type); });

    if (!m_bus.isConnected())
        return;
    // A restarted or replaced server numbers its notifications afresh and may differ in what it
    // can do, so everything learnt about the old one goes.
    m_watcher =
        new QDBusServiceWatcher(service, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            &DBusNotifier::forgetServer);
    m_bus.connect(service, objectPath, interfaceName, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(service, objectPath, interfaceName, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

DBusNotifier::~DBusNotifier() {
    if (!m_bus.isConnected())
        return;
    m_bus.disconnect(service, objectPath, interfaceName, QStringLiteral("ActionInvoked"), this,
                     SLOT(onActionInvoked(uint, QString)));
    m_bus.disconnect(service, objectPath, interfaceName, QStringLiteral("NotificationClosed"), this,
                     SLOT(onNotificationClosed(uint, uint)));
}

QDBusMessage DBusNotifier::methodCall(const QString &method) const {
    return QDBusMessage::createMethodCall(service, objectPath, interfaceName, method);
}

QString DBusNotifier::describe(const QDBusMessage &reply) {
    if (!reply.errorMessage().isEmpty())
        return reply.errorMessage();
    if (!reply.errorName().isEmpty())
        return reply.errorName();
    return QStringLiteral("unexpected reply");
}

void DBusNotifier::call(const QDBusMessage &message, ReplyHandler handle) {
    if (!m_bus.isConnected()) {
        // A pending call on a dead connection never finishes, so answer it ourselves; later,
        // like a real answer, so callers see the same order of events.
        const QString reason = m_bus.lastError().message().isEmpty()
                                   ? QStringLiteral("Not connected to D-Bus server")
                                   : m_bus.lastError().message();
        const QDBusMessage error = message.createErrorReply(QDBusError::Disconnected, reason);
        QMetaObject::invokeMethod(
            this, [handle = std::move(handle), error] { handle(error); }, Qt::QueuedConnection);
        return;
    }
    auto *watcher =
        new QDBusPendingCallWatcher(m_bus.asyncCall(message, int(m_callTimeout.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [watcher, handle = std::move(handle)] {
                watcher->deleteLater();
                handle(watcher->reply());
            });
}

void DBusNotifier::requestPermission(std::function<void()> done) {
    call(methodCall(QStringLiteral("GetServerInformation")),
         [this, done = std::move(done)](const QDBusMessage &reply) {
             if (reply.type() != QDBusMessage::ReplyMessage) {
                 m_writeLine(QStringLiteral("Notification permission error: ") + describe(reply));
                 done();
                 return;
             }
             m_writeLine(QStringLiteral("Notification permission granted"));
             // A good moment to learn afresh what the server can do.
             m_capabilities.reset();
             withCapabilities(QString(), [done](const Capabilities &) { done(); });
         });
}

void DBusNotifier::send(const QString &title, const QString &body, NotificationType type) {
    withCapabilities(QString(), [this, title, body, type](const Capabilities &capabilities) {
        post(title, body, type, capabilities);
    });
}

void DBusNotifier::post(const QString &title, const QString &body, NotificationType type,
                        const Capabilities &capabilities) {
    // Where the server reads markup, a stray "<" or "&" would garble or hide the text.
    const QString shownBody =
        capabilities.names.contains(QStringLiteral("body-markup")) ? body.toHtmlEscaped() : body;
    QDBusMessage message = methodCall(QStringLiteral("Notify"));
    message << QStringLiteral("Quillmere") << uint(0) << applicationId() << title << shownBody
            << QStringList{QStringLiteral("default"), QStringLiteral("Open")} << hintsFor(type)
            << int(-1);
    const quint64 generation = m_serverGeneration;
    const QString askedOwner = capabilities.owner;
    call(message, [this, type, generation, askedOwner](const QDBusMessage &reply) {
        if (reply.type() != QDBusMessage::ReplyMessage) {
            m_writeLine(QStringLiteral("Notification error: ") + describe(reply));
            return;
        }
        if (reply.signature() == QLatin1String("u") && generation == m_serverGeneration)
            m_typesById.insert(reply.arguments().constFirst().toUInt(), type);
        // The answer names the server that showed it; ask that one about sounds.
        const QString owner = reply.service();
        withCapabilities(owner.isEmpty() ? askedOwner : owner, [this](const Capabilities &shown) {
            if (!shown.names.contains(QStringLiteral("sound")) && m_playSound)
                m_playSound(soundEventId());
        });
    });
}

void DBusNotifier::withCapabilities(const QString &owner, CapabilitiesUse use) {
    if (m_capabilities && (owner.isEmpty() || m_capabilities->owner == owner)) {
        use(*m_capabilities);
        return;
    }
    if (m_capabilities && !owner.isEmpty() && m_capabilities->owner != owner)
        m_capabilities.reset();
    m_capabilityWaiters.append(std::move(use));
    if (m_capabilitiesAsked)
        return;
    m_capabilitiesAsked = true;
    const quint64 generation = m_serverGeneration;
    call(methodCall(QStringLiteral("GetCapabilities")),
         [this, generation](const QDBusMessage &reply) {
             m_capabilitiesAsked = false;
             Capabilities answer;
             if (reply.type() == QDBusMessage::ReplyMessage &&
                 reply.signature() == QLatin1String("as")) {
                 answer = {reply.service(), reply.arguments().constFirst().toStringList()};
                 if (generation == m_serverGeneration)
                     m_capabilities = answer;
             }
             const QList<CapabilitiesUse> waiters = std::exchange(m_capabilityWaiters, {});
             for (const CapabilitiesUse &waiter : waiters)
                 waiter(answer);
         });
}

void DBusNotifier::forgetServer() {
    ++m_serverGeneration;
    m_capabilities.reset();
    m_typesById.clear();
}

void DBusNotifier::scheduleNotification(const QString &title, const QString &body,
                                        NotificationType type, const QDateTime &at,
                                        const QString &identifier) {
    if (!at.isValid()) {
        m_writeLine(QStringLiteral("Scheduled notification error: no valid time for '") +
                    identifier + QStringLiteral("'"));
        return;
    }
    QString error;
    const bool saved = m_scheduler.schedule({identifier, title, body, type, at.toUTC()}, &error);
    if (!saved) {
        m_writeLine(QStringLiteral("Scheduled notification error: ") + error);
        return;
    }
    const QDateTime wholeSeconds = QDateTime::fromSecsSinceEpoch(at.toSecsSinceEpoch(), Qt::UTC);
    m_writeLine(QStringLiteral("Scheduled notification '") + identifier + QStringLiteral("' for ") +
                printedInstant(wholeSeconds));
}

void DBusNotifier::cancelTravelNotifications() {
    QString error;
    if (!m_scheduler.withdraw(travelAlertIdentifierList(), &error))
        m_writeLine(QStringLiteral("Scheduled notification error: ") + error);
    m_writeLine(QStringLiteral("Cancelled travel notifications"));
}

void DBusNotifier::onActionInvoked(uint id, const QString &actionKey) {
    // Only our own notifications are in the map; the action itself does not matter, a click
    // on any of them opens the page of its kind.
    Q_UNUSED(actionKey)
    const auto found = m_typesById.constFind(id);
    if (found == m_typesById.constEnd())
        return;
    m_opener.open(pageForNotificationType(found.value(), m_gameSiteBase));
}

void DBusNotifier::onNotificationClosed(uint id, uint reason) {
    Q_UNUSED(reason)
    m_typesById.remove(id);
}

QString DBusNotifier::defaultStateDir() {
    // Qt 6.4 has no state location; a relative XDG value is invalid and must be ignored.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/quillmere");
}

QVariantMap DBusNotifier::hintsFor(NotificationType type) {
    return {
        {QStringLiteral("desktop-entry"), applicationId()},
        {QStringLiteral("category"), QStringLiteral("x-quillmere.") + toString(type)},
        {QStringLiteral("sound-name"), soundEventId()},
        {QStringLiteral("urgency"), QVariant::fromValue<uchar>(1)},
    };
}

QString DBusNotifier::printedInstant(const QDateTime &instant) {
    return instant.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
           QStringLiteral(" +0000");
}

void DBusNotifier::printLine(const QString &line) {
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace quillmere
