#pragma once

#include "core/api/tornsite.h"
#include "core/services/notifier.h"
#include "platform/notify/alertscheduler.h"
#include "platform/notify/deliverednotifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <optional>

class QDBusServiceWatcher;

namespace quillmere {

class Clock;
class HeldAlerts;
class UrlOpener;

// Desktop notifications over org.freedesktop.Notifications. Scheduled alerts are held by our own
// AlertScheduler, since the protocol has no notion of a future notification. What each shown
// notification was is kept in the state folder, so a click or a snooze is answered across a
// restart of ours (not of the server, which numbers afresh).
class DBusNotifier final : public QObject, public Notifier {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DBusNotifier)
public:
    // Plays a sound-theme event id; used when the server plays no sounds of its own.
    using SoundHook = std::function<void(const QString &eventId)>;
    using LineWriter = std::function<void(const QString &line)>;

    // `stateDir` holds the pending alerts and the shown notifications ($XDG_STATE_HOME/quillmere
    // in the app).
    DBusNotifier(const QDBusConnection &bus, UrlOpener &opener, const Clock &clock, TornSite site,
                 const QString &stateDir, SoundHook playSound, LineWriter writeLine = printLine,
                 QObject *parent = nullptr);
    ~DBusNotifier() override;

    void requestPermission(std::function<void()> done) override;
    void send(const QString &title, const QString &body, NotificationType type) override;
    void sendOpening(const QString &title, const QString &body, NotificationType type,
                     const QUrl &page) override;
    void scheduleNotification(const QString &title, const QString &body, NotificationType type,
                              const QDateTime &at, const QString &identifier) override;
    void cancelTravelNotifications(const QStringList &identifiers) override;
    void withdrawNotifications(const QStringList &identifiers) override;
    // Missing once a question to the service found nobody there; there again as soon as a
    // service takes the name.
    const NotificationServiceStatus *serviceStatus() const override { return &m_serviceStatus; }

    // Notifications are offered to `hold` first and not shown while it holds them (quiet
    // hours); null for none.
    void setHold(HeldAlerts *hold) { m_hold = hold; }

    // How long any call to the server may take before it counts as failed.
    void setCallTimeout(std::chrono::milliseconds timeout) { m_callTimeout = timeout; }
    const AlertScheduler &scheduler() const { return m_scheduler; }
    AlertScheduler &scheduler() { return m_scheduler; }
    const DeliveredNotifications &delivered() const { return m_delivered; }

    // $XDG_STATE_HOME/quillmere, or ~/.local/state/quillmere.
    static QString defaultStateDir();
    static QVariantMap hintsFor(NotificationType type);
    // "default" opens the page of the kind; bars and cooldowns also offer a snooze.
    static QStringList actionsFor(NotificationType type);
    static QString snoozeActionKey() { return QStringLiteral("snooze"); }
    // "2026-12-20 05:40:00 +0000"
    static QString printedInstant(const QDateTime &instant);
    static QString soundEventId() { return QStringLiteral("message-new-instant"); }
    static void printLine(const QString &line);

public Q_SLOTS:
    // Plans the pending alerts again from the wall clock, firing those now due: after a resume.
    void replanAlerts() { m_scheduler.checkDue(); }

Q_SIGNALS:
    // Every notification the app raises, scheduled ones as they come due, at the moment it is
    // raised and before anything may hold it back; with the page a click opens.
    void alertDecided(const QString &title, const QString &body, NotificationType type,
                      const QUrl &page);
    // Every notification as it goes to the server, scheduled ones included, with the page a
    // click opens: what forwarding passes on.
    void raised(const QString &title, const QString &body, NotificationType type, const QUrl &page);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey, const QDBusMessage &message);
    void onNotificationClosed(uint id, uint reason, const QDBusMessage &message);

private:
    struct Capabilities {
        QString owner; // unique bus name of the server that answered
        QStringList names;
    };
    using CapabilitiesUse = std::function<void(const Capabilities &)>;

    // True when the notification waits for the end of quiet hours instead of being shown.
    bool holdForQuietHours(const QString &title, const QString &body, NotificationType type);
    // First thing for every notification, immediate or scheduled (those come through send()).
    void announce(const QString &title, const QString &body, NotificationType type,
                  const QUrl &page);
    void post(const QString &title, const QString &body, NotificationType type,
              const Capabilities &capabilities, const QUrl &page = {});
    // Runs `use` with the capabilities of the server, asking it when they are not known for
    // `owner` (any owner when empty). A failed question yields an empty list.
    void withCapabilities(const QString &owner, CapabilitiesUse use);
    void forgetServer(const QString &oldOwner);
    void snooze(const DeliveredNotification &shown);
    // To the well-known name, or to one server by its unique name.
    QDBusMessage methodCall(const QString &method, const QString &destination = {}) const;
    // Sends `message` without waiting; `handle` gets the reply or an error reply, also when the
    // bus is gone or the server never answers.
    using ReplyHandler = std::function<void(const QDBusMessage &reply)>;
    void call(const QDBusMessage &message, ReplyHandler handle);
    static QString describe(const QDBusMessage &reply);
    // The bus answered that no service has the name (and none could be started for it).
    static bool meansNoService(const QDBusMessage &reply);

    QDBusConnection m_bus;
    UrlOpener &m_opener;
    const Clock &m_clock;
    TornSite m_site;
    SoundHook m_playSound;
    LineWriter m_writeLine;
    AlertScheduler m_scheduler;
    DeliveredNotifications m_delivered;
    QDBusServiceWatcher *m_watcher = nullptr;
    NotificationServiceStatus m_serviceStatus;
    std::chrono::milliseconds m_callTimeout{std::chrono::seconds(5)};

    std::optional<Capabilities> m_capabilities;
    bool m_capabilitiesAsked = false;
    QList<CapabilitiesUse> m_capabilityWaiters;
    // Bumped whenever the server changes hands: answers about the old one are then stale.
    quint64 m_serverGeneration = 0;
    // Notifications that open a page of their own rather than the page of their kind.
    QHash<uint, QUrl> m_pagesById;
    HeldAlerts *m_hold = nullptr;
};

} // namespace quillmere
