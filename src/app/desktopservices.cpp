#include "app/desktopservices.h"

#include "app/allocatorpolicy.h"
#include "core/state/refreshcycle.h"

#include <QCoreApplication>
#include <QDBusConnection>

namespace quillmere {

DesktopServices::DesktopServices(AppConfig config)
    : m_site(config.gameSiteBase)
    , m_tick(m_user.clock)
    , m_browser(m_user.settings)
    , m_notifier(QDBusConnection::sessionBus(), m_browser, m_user.clock, m_site,
                 DBusNotifier::defaultStateDir(),
                 [this](const QString &eventId) { m_sound.playEventId(eventId); })
    , m_held(m_notifier, m_user.clock, m_user.settings,
             DBusNotifier::defaultStateDir() + QStringLiteral("/held-alerts.json"))
    , m_recent(m_user.clock, RecentAlerts::defaultFilePath())
    , m_loginItem(XdgAutostart::defaultConfigDir(), QCoreApplication::applicationFilePath())
    , m_reachability(QDBusConnection::systemBus())
    , m_services{m_user.network, m_user.clock, m_tick,    m_user.settings, m_user.apiKeys,
                 m_notifier,     m_sound,      m_browser, m_loginItem,     std::move(config)}
    , m_parts(m_services)
    , m_state(m_services, m_parts)
    , m_sleep(QDBusConnection::systemBus())
    , m_historyStore(SqliteHistoryStore::defaultFilePath(), SqliteHistoryStore::Access::readWrite,
                     AllocatorPolicy::returnFreedMemory)
    , m_history(std::make_unique<History>(m_historyStore, m_user.settings, m_user.clock))
    , m_forwarder(m_poster, m_user.clock)
    , m_forwarding(m_forwarder, *m_user.keyring, m_user.settings)
    , m_lock(QDBusConnection::systemBus(), QDBusConnection::sessionBus()) {
    // After a suspend the pending alerts are planned again from the wall clock, and the data,
    // hours old perhaps, is fetched again.
    QObject::connect(&m_sleep, &SleepWatcher::resumed, &m_notifier, &DBusNotifier::replanAlerts);
    QObject::connect(&m_sleep, &SleepWatcher::resumed, &m_state, &AppState::refreshNow);
    m_parts.refresh.setNetworkAvailability(&m_reachability);
    m_parts.refresh.setReturnFreedMemory(AllocatorPolicy::returnFreedMemory);
    m_history->follow(m_state);
    QObject::connect(&m_notifier, &DBusNotifier::alertDecided, &m_recent, &RecentAlerts::record);
    // Every notification shown on the desktop may also go to the phone; the forwarder decides.
    QObject::connect(
        &m_notifier, &DBusNotifier::raised, &m_forwarder,
        [this](const QString &title, const QString &body, NotificationType type, const QUrl &page) {
            m_forwarder.alertRaised({title, body, type, page});
        });
    QObject::connect(&m_lock, &ScreenLockWatcher::lockedChanged, &m_forwarder,
                     &AlertForwarder::setScreenLocked);
    m_forwarding.load();
    // Quiet hours hold what is raised from here on; what waited through a restart whose range
    // has ended is told now.
    m_notifier.setHold(&m_held);
    m_held.review();
    // A list whose file could not be read is not saved over this run; the settings screen says so.
    for (const StoredFile *file :
         {&m_notifier.scheduler().storedFile(), &m_notifier.delivered().storedFile(),
          &m_held.storedFile(), &m_recent.storedFile()}) {
        if (file->isHeld())
            m_user.settings.addNotice(file->heldNotice());
    }
}

} // namespace quillmere
