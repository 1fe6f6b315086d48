/*
 * Joins the real notifier and state object to the private bus and the loopback server, and lets
 * tests wait for each side. The key and a faction reply are ready from construction. start() must
 * have succeeded before poll() or settle(), which use the objects it builds.
 */
#include "platformsupport/notificationchain.h"

#include <QTest>

namespace quillmere {

NotificationChain::NotificationChain(const QDateTime &start)
    : clock(start)
    , settings(dir.filePath(QStringLiteral("quillmere.conf"))) {
    keyring.entries.insert(QStringLiteral("apiKey"), QStringLiteral("TESTKEY0123456789"));
    apiKeys.load();
    server.setReply(QStringLiteral("faction/"), LoopbackReply::json(R"({"name":"F","ID":1})"));
}

// The state goes before the notifier and the services it holds.
NotificationChain::~NotificationChain() {
    m_finished.reset();
    state.reset();
    parts.reset();
    notifier.reset();
}

bool NotificationChain::start(QString *error) {
    // The first failure ends the start with notifier, parts and state still null, which the
    // destructor's resets accept.
    if (!bus.start(error) || !bus.startNotificationServer(QStringLiteral("actions body"), error))
        return false;
    notifier = std::make_unique<DBusNotifier>(
        bus.connection(), opener, clock, site, dir.filePath(QStringLiteral("state")),
        [this](const QString &event) { soundEvents.append(event); },
        [this](const QString &line) { lines.append(line); });
    AppConfig config;
    config.apiBase = server.baseUrl();
    config.gameSiteBase = QUrl(site.root());
    // The services refer to the notifier, so it has to exist before this line.
    m_services.emplace(AppServices{network, clock, tick, settings, apiKeys, *notifier, sound,
                                   opener, loginItem, config});
    parts = std::make_unique<AppParts>(*m_services);
    state = std::make_unique<AppState>(*m_services, *parts);
    m_finished = std::make_unique<QSignalSpy>(state.get(), &AppState::refreshFinished);
    return true;
}

bool NotificationChain::poll() {
    state->fetchData();
    return m_finished->wait(5000);
}

bool NotificationChain::settle() {
    bool done = false;
    notifier->requestPermission([&done] { done = true; });
    return QTest::qWaitFor([&done] { return done; }, 5000);
}

} // namespace quillmere
