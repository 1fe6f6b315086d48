#include "support/appstateharness.h"

#include <QSignalSpy>
#include <QTest>

namespace quillmere {

AppStateHarness::AppStateHarness(const QString &key) {
    if (!key.isEmpty())
        keyring.entries.insert(QStringLiteral("apiKey"), key);
    config.apiBase = server.baseUrl();
    config.gameSiteBase = QUrl(QStringLiteral("https://game.invalid/"));
    config.releaseApiBase = server.url(QStringLiteral("releases/"));
    site = TornSite(config.gameSiteBase);
    server.setReply(QStringLiteral("faction/"),
                    LoopbackReply::fixture(QStringLiteral("faction-basic.json")));
}

AppState &AppStateHarness::makeState() {
    state.reset();
    apiKeys.reset();
    settings = std::make_unique<SettingsStore>(settingsPath());
    apiKeys = std::make_unique<ApiKeyStore>(keyringOverride ? *keyringOverride : keyring, *settings,
                                            keyringTimeout);
    apiKeys->load();
    state = std::make_unique<AppState>(AppServices{session, clock, tick, *settings, *apiKeys,
                                                   notifier, sound, opener, loginItem, config});
    state->setRequestTimeout(std::chrono::milliseconds(2000));
    return *state;
}

bool AppStateHarness::refresh(int timeoutMs) {
    QSignalSpy finished(state.get(), &AppState::refreshFinished);
    state->fetchData();
    return finished.count() > 0 || finished.wait(timeoutMs);
}

} // namespace quillmere
