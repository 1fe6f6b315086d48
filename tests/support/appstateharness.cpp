/*
 * Builds the state object and what it depends on, and drives one refresh at a time against the
 * loopback server. Tests may change the public members first, but makeState() must run before
 * refresh() or setRequestTimeout(), which use the parts it creates.
 */
#include "support/appstateharness.h"

#include <QSignalSpy>
#include <QTest>

namespace quillmere {

AppStateHarness::AppStateHarness(const QString &key) {
    loadingDelays.hold = false;
    if (!key.isEmpty())
        keyring.entries.insert(QStringLiteral("apiKey"), key);
    config.apiBase = server.baseUrl();
    config.gameSiteBase = QUrl(QStringLiteral("https://game.invalid/"));
    config.releaseApiBase = server.url(QStringLiteral("releases/"));
    // The member was first built from the configuration before its game address was set, so it is
    // made again here.
    site = TornSite(config.gameSiteBase);
    server.setReply(QStringLiteral("faction/"),
                    LoopbackReply::fixture(QStringLiteral("faction-basic.json")));
}

AppState &AppStateHarness::makeState() {
    // Users go before what they use: state, parts, key store, and only then are the settings
    // replaced.
    state.reset();
    parts.reset();
    apiKeys.reset();
    settings = std::make_unique<SettingsStore>(settingsPath());
    apiKeys = std::make_unique<ApiKeyStore>(keyringOverride ? *keyringOverride : keyring, *settings,
                                            keyringTimeout);
    apiKeys->load();
    services = std::make_unique<AppServices>(AppServices{
        session, clock, tick, *settings, *apiKeys, notifier, sound, opener, loginItem, config});
    services->cacheFolder = cacheFolder();
    parts = std::make_unique<AppParts>(*services);
    state = std::make_unique<AppState>(*services, *parts);
    setRequestTimeout(std::chrono::milliseconds(2000));
    parts->refresh.setLoadingDelay(loadingDelays.delay());
    return *state;
}

void AppStateHarness::setRequestTimeout(std::chrono::milliseconds timeout) {
    parts->refresh.setRequestTimeout(timeout);
    parts->watchlist.setRequestTimeout(timeout);
    parts->catalog.setRequestTimeout(timeout);
}

bool AppStateHarness::refresh(int timeoutMs) {
    const QDateTime last = parts->refresh.lastRequestAt();
    if (last.isValid()) {
        // With a spacing of 5000 ms and a last request 2000 ms ago, the clock moves on by 3000 ms.
        const qint64 early =
            std::chrono::milliseconds(RefreshCycle::minimumRequestSpacing).count() -
            last.msecsTo(clock.now());
        if (early > 0)
            clock.advanceMSecs(early);
    }
    QSignalSpy finished(state.get(), &AppState::refreshFinished);
    state->fetchData();
    // The fetch may end before wait() begins listening, so signals already caught count too.
    return finished.count() > 0 || finished.wait(timeoutMs);
}

} // namespace quillmere
