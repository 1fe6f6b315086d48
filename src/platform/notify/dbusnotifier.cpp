#include "platform/notify/dbusnotifier.h"

#include "core/services/urlopener.h"
#include "core/state/heldalerts.h"
#include "core/util/applicationid.h"
#include "core/util/clock.h"
#include "core/util/logging.h"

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

} // namespace

DBusNotifier::DBusNotifier(const QDBusConnection &bus, UrlOpener &opener, const Clock &clock,
                           TornSite site, const QString &stateDir, SoundHook playSound,
                           LineWriter writeLine, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
    , m_opener(opener)
    , m_clock(clock)
    , m_site(std::move(site))
    , m_playSound(std::move(playSound))
    , m_writeLine(std::move(writeLine))
    , m_scheduler(clock, stateDir + QStringLiteral("/pending-alerts.json"))
    , m_delivered(stateDir + QStringLiteral("/notifications.json")) {
    if (!m_scheduler.loadError().isEmpty())
        m_writeLine(QStringLiteral("Scheduled notification error: ") + m_scheduler.loadError());
    if (!m_delivered.loadError().isEmpty())
        qCWarning(lcNotify).noquote()
            << "The shown notifications could not be read:" << m_delivered.loadError();
    connect(&m_scheduler, &AlertScheduler::alertDue, this,
            [this](const PendingAlert &alert) { send(alert.title, alert.body, alert.type); });

    if (!m_bus.isConnected())
        return;
    // A restarted or replaced server numbers its notifications afresh and may differ in what it
    // can do, so everything learnt about the old one goes.
    m_watcher =
        new QDBusServiceWatcher(service, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &oldOwner, const QString &newOwner) {
                forgetServer(oldOwner);
                // A service that starts after us (a panel coming up late at login) is noticed
                // at once. One that goes may be started again on demand, so only a failed
                // question counts it as missing.
                if (!newOwner.isEmpty() && m_serviceStatus.setMissing(false))
                    qCInfo(lcNotify) << "A notification service is running again";
            });
    m_bus.connect(service, objectPath, interfaceName, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString, QDBusMessage)));
    m_bus.connect(service, objectPath, interfaceName, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint, QDBusMessage)));
}

DBusNotifier::~DBusNotifier() {
    if (!m_bus.isConnected())
        return;
    m_bus.disconnect(service, objectPath, interfaceName, QStringLiteral("ActionInvoked"), this,
                     SLOT(onActionInvoked(uint, QString, QDBusMessage)));
    m_bus.disconnect(service, objectPath, interfaceName, QStringLiteral("NotificationClosed"), this,
                     SLOT(onNotificationClosed(uint, uint, QDBusMessage)));
}

QDBusMessage DBusNotifier::methodCall(const QString &method, const QString &destination) const {
    return QDBusMessage::createMethodCall(destination.isEmpty() ? service : destination, objectPath,
                                          interfaceName, method);
}

QString DBusNotifier::describe(const QDBusMessage &reply) {
    if (!reply.errorMessage().isEmpty())
        return reply.errorMessage();
    if (!reply.errorName().isEmpty())
        return reply.errorName();
    return QStringLiteral("unexpected reply");
}

bool DBusNotifier::meansNoService(const QDBusMessage &reply) {
    const QString name = reply.errorName();
    return name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
           name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
           name.startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn."));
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
    call(methodCall(QStringLiteral("GetServerInformation")), [this, done = std::move(done)](
                                                                 const QDBusMessage &reply) {
        if (reply.type() != QDBusMessage::ReplyMessage) {
            // Asked at start and at every appearance of the panel: a missing service is
            // told once, until one comes.
            const bool toldBefore = m_serviceStatus.isMissing() && meansNoService(reply);
            if (meansNoService(reply))
                m_serviceStatus.setMissing(true);
            if (!toldBefore)
                m_writeLine(QStringLiteral("Notification permission error: ") + describe(reply));
            done();
            return;
        }
        m_serviceStatus.setMissing(false);
        m_writeLine(QStringLiteral("Notification permission granted"));
        // A good moment to learn afresh what the server can do.
        m_capabilities.reset();
        withCapabilities(QString(), [done](const Capabilities &) { done(); });
    });
}

bool DBusNotifier::holdForQuietHours(const QString &title, const QString &body,
                                     NotificationType type) {
    return m_hold && m_hold->hold(title, body, type);
}

void DBusNotifier::send(const QString &title, const QString &body, NotificationType type) {
    announce(title, body, type, QUrl());
    if (holdForQuietHours(title, body, type))
        return;
    withCapabilities(QString(), [this, title, body, type](const Capabilities &capabilities) {
        post(title, body, type, capabilities);
    });
}

void DBusNotifier::sendOpening(const QString &title, const QString &body, NotificationType type,
                               const QUrl &page) {
    announce(title, body, type, page);
    if (holdForQuietHours(title, body, type))
        return;
    withCapabilities(QString(), [this, title, body, type, page](const Capabilities &capabilities) {
        post(title, body, type, capabilities, page);
    });
}

void DBusNotifier::announce(const QString &title, const QString &body, NotificationType type,
                            const QUrl &page) {
    // Told at once, before the server is asked anything: what the app raised is known even
    // when the server is slow, gone, or the notification is held back.
    Q_EMIT alertDecided(title, body, type,
                        page.isValid() ? page : pageForNotificationType(type, m_site));
}

void DBusNotifier::post(const QString &title, const QString &body, NotificationType type,
                        const Capabilities &capabilities, const QUrl &page) {
    Q_EMIT raised(title, body, type, page.isValid() ? page : pageForNotificationType(type, m_site));
    // Where the server reads markup, a stray "<" or "&" would garble or hide the text.
    const QString shownBody =
        capabilities.names.contains(QStringLiteral("body-markup")) ? body.toHtmlEscaped() : body;
    QDBusMessage message = methodCall(QStringLiteral("Notify"));
    message << QStringLiteral("Quillmere") << uint(0) << applicationId() << title << shownBody
            << actionsFor(type) << hintsFor(type) << int(-1);
    const QString askedOwner = capabilities.owner;
    call(message, [this, title, body, type, page, askedOwner](const QDBusMessage &reply) {
        if (reply.type() != QDBusMessage::ReplyMessage) {
            if (meansNoService(reply))
                m_serviceStatus.setMissing(true);
            m_writeLine(QStringLiteral("Notification error: ") + describe(reply));
            return;
        }
        m_serviceStatus.setMissing(false);
        // The answer names the server that showed it and numbered it; ask that one about sounds.
        const QString owner = reply.service().isEmpty() ? askedOwner : reply.service();
        const uint id =
            reply.signature() == QLatin1String("u") ? reply.arguments().constFirst().toUInt() : 0;
        if (id != 0 && !owner.isEmpty()) {
            m_delivered.add({id, owner, type, title, body});
            if (page.isValid())
                m_pagesById.insert(id, page);
            else
                m_pagesById.remove(id);
        }
        withCapabilities(owner, [this](const Capabilities &shown) {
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

void DBusNotifier::forgetServer(const QString &oldOwner) {
    ++m_serverGeneration;
    m_capabilities.reset();
    m_delivered.forgetServer(oldOwner);
    m_pagesById.clear();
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

void DBusNotifier::cancelTravelNotifications(const QStringList &identifiers) {
    QString error;
    if (!m_scheduler.withdraw(identifiers, &error))
        m_writeLine(QStringLiteral("Scheduled notification error: ") + error);
    m_writeLine(QStringLiteral("Cancelled travel notifications"));
}

void DBusNotifier::withdrawNotifications(const QStringList &identifiers) {
    QString error;
    if (!m_scheduler.withdraw(identifiers, &error))
        m_writeLine(QStringLiteral("Scheduled notification error: ") + error);
}

void DBusNotifier::onActionInvoked(uint id, const QString &actionKey, const QDBusMessage &message) {
    // Only our own notifications are remembered, each with the server that numbered it; other
    // than the snooze, any action on one opens the page of its kind.
    const std::optional<DeliveredNotification> shown = m_delivered.find(message.service(), id);
    if (!shown)
        return;
    if (actionKey == snoozeActionKey() && isSnoozable(shown->type)) {
        snooze(*shown);
        return;
    }
    const QUrl own = m_pagesById.value(id);
    m_opener.open(own.isValid() ? own : pageForNotificationType(shown->type, m_site));
}

void DBusNotifier::snooze(const DeliveredNotification &shown) {
    scheduleNotification(shown.title, shown.body, shown.type,
                         m_clock.now().addSecs(std::chrono::seconds(snoozeDelay).count()),
                         snoozeIdentifier(shown.type));
    // Servers differ in whether an action closes the notification; a snoozed one must go.
    QDBusMessage close = methodCall(QStringLiteral("CloseNotification"), shown.server);
    close << shown.id;
    call(close, [](const QDBusMessage &reply) {
        if (reply.type() != QDBusMessage::ReplyMessage)
            qCDebug(lcNotify).noquote()
                << "Closing a snoozed notification failed:" << describe(reply);
    });
}

void DBusNotifier::onNotificationClosed(uint id, uint reason, const QDBusMessage &message) {
    Q_UNUSED(reason)
    m_delivered.remove(message.service(), id);
    m_pagesById.remove(id);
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

QStringList DBusNotifier::actionsFor(NotificationType type) {
    QStringList actions{QStringLiteral("default"), QStringLiteral("Open")};
    if (isSnoozable(type))
        actions << snoozeActionKey() << QStringLiteral("Snooze 10 min");
    return actions;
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
