#include "app/demo/demoservices.h"

#include "app/allocatorpolicy.h"

#include <QDBusConnection>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace quillmere {

namespace {

AppConfig demoConfig() {
    // The defaults: the demo never reaches them (the session answers everything), but pages the
    // player opens are the real game's.
    return AppConfig{};
}

// Everything the demo keeps goes into its own temporary folder. Without one, QTemporaryDir gives
// empty paths, and the files built from them (with the narrowing of their folder) would land at
// the root of the file system, so the demo does not start.
const QTemporaryDir &usable(const QTemporaryDir &dir) {
    if (!dir.isValid()) {
        std::fprintf(stderr, "quillmere: the demo could not make its folder: %s\n",
                     qUtf8Printable(dir.errorString()));
        std::exit(1);
    }
    return dir;
}

// A month of daily rows leading up to the sample reply's figures, so the plots have a story.
void seedHistory(HistoryStore &store, const QDateTime &now) {
    for (int daysAgo = 30; daysAgo >= 1; --daysAgo) {
        // Training slows at the weekends; the vault fills in steps.
        const qint64 step = 30 - daysAgo;
        HistoryRow row;
        row.time = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch(), Qt::UTC).addDays(-daysAgo);
        row.strength = 1'250'000 - daysAgo * 1900 - (daysAgo % 7) * 300;
        row.defense = 870'500 - daysAgo * 1200;
        row.speed = 980'000 - daysAgo * 1500;
        row.dexterity = 1'510'000 - daysAgo * 2100;
        row.total = row.strength + row.defense + row.speed + row.dexterity;
        row.cash = 2'000'000 + (step % 5) * 600'000;
        row.vault = 60'000'000 + (step / 6) * 3'000'000;
        row.points = 1234;
        row.energyMaximum = 150;
        row.nerveMaximum = 60;
        row.happyMaximum = 5025;
        row.lifeMaximum = 7500;
        store.append(row, history::keepSince(now));
    }
}

} // namespace

DemoServices::DemoServices(const Clock *clock, const QDBusConnection &bus)
    : m_dir(QDir::tempPath() + QStringLiteral("/quillmere-demo-XXXXXX"))
    , m_clock(clock ? *clock : m_systemClock)
    , m_settings(usable(m_dir).filePath(QStringLiteral("quillmere.conf")))
    , m_apiKeys(m_keyring, m_settings)
    , m_network(m_clock)
    , m_site(demoConfig().gameSiteBase)
    , m_tick(m_clock)
    , m_browser(m_settings)
    , m_notifier(bus, m_browser, m_clock, m_site, m_dir.filePath(QStringLiteral("state")),
                 [this](const QString &eventId) { m_sound.playEventId(eventId); })
    , m_held(m_notifier, m_clock, m_settings,
             m_dir.filePath(QStringLiteral("state/held-alerts.json")))
    , m_recent(m_clock, m_dir.filePath(QStringLiteral("state/recent-alerts.json"))) {
    QObject::connect(&m_notifier, &DBusNotifier::alertDecided, &m_recent, &RecentAlerts::record);
    // libcanberra keeps a cache of the sound theme under $XDG_CACHE_HOME: in the demo it goes to
    // the demo's own folder (read when the first sound plays), so nothing lands under HOME.
    if (qEnvironmentVariableIsSet("XDG_CACHE_HOME"))
        m_userCacheHome = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
    m_settings.setRefreshInterval(refreshSeconds);
    m_apiKeys.load();
    // Quiet hours chosen in the demo's settings hold its notifications as in the app.
    m_notifier.setHold(&m_held);
    m_services = std::make_unique<AppServices>(AppServices{m_network, m_clock, m_tick, m_settings,
                                                           m_apiKeys, m_notifier, m_sound,
                                                           m_browser, m_loginItem, demoConfig()});
    m_parts = std::make_unique<AppParts>(*m_services);
    m_state = std::make_unique<AppState>(*m_services, *m_parts);
    m_parts->refresh.setReturnFreedMemory(AllocatorPolicy::returnFreedMemory);
    seedHistory(m_historyStore, m_clock.now());
    m_history = std::make_unique<History>(m_historyStore, m_settings, m_clock);
    m_history->follow(*m_state);
    m_parts->watchlist.addToWatchlist(206, QStringLiteral("Xanax"));
    m_parts->watchlist.addToWatchlist(180, QStringLiteral("Bottle of Beer"));
    // Prices need the key, which the keyring hands over a moment later.
    QObject::connect(&m_apiKeys, &ApiKeyStore::readyChanged, m_state.get(),
                     [this] { m_parts->watchlist.refreshWatchlistPrices(); });
}

DemoServices::~DemoServices() {
    if (m_userCacheHome)
        qputenv("XDG_CACHE_HOME", *m_userCacheHome);
    else
        qunsetenv("XDG_CACHE_HOME");
}

} // namespace quillmere
