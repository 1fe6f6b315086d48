#include "app/demo/demoservices.h"

#include "core/state/watchlist.h"

#include <QDBusConnection>

namespace quillmere {

namespace {

AppConfig demoConfig() {
    // The defaults: the demo never reaches them (the session answers everything), but pages the
    // player opens are the real game's.
    return AppConfig{};
}

} // namespace

DemoServices::DemoServices(const Clock *clock)
    : m_dir(QDir::tempPath() + QStringLiteral("/quillmere-demo-XXXXXX"))
    , m_clock(clock ? *clock : m_systemClock)
    , m_settings(m_dir.filePath(QStringLiteral("quillmere.conf")))
    , m_apiKeys(m_keyring, m_settings)
    , m_network(m_clock)
    , m_site(demoConfig().gameSiteBase)
    , m_tick(m_clock)
    , m_browser(m_settings)
    , m_notifier(QDBusConnection::sessionBus(), m_browser, m_clock, demoConfig().gameSiteBase,
                 m_dir.filePath(QStringLiteral("state")),
                 [this](const QString &eventId) { m_sound.playEventId(eventId); }) {
    m_settings.setRefreshInterval(refreshSeconds);
    m_apiKeys.load();
    m_state = std::make_unique<AppState>(AppServices{m_network, m_clock, m_tick, m_settings,
                                                     m_apiKeys, m_notifier, m_sound, m_browser,
                                                     m_loginItem, demoConfig()});
    m_state->watchlist().addToWatchlist(206, QStringLiteral("Xanax"));
    m_state->watchlist().addToWatchlist(180, QStringLiteral("Bottle of Beer"));
    // Prices need the key, which the keyring hands over a moment later.
    QObject::connect(&m_apiKeys, &ApiKeyStore::readyChanged, m_state.get(),
                     [this] { m_state->watchlist().refreshWatchlistPrices(); });
}

} // namespace quillmere
