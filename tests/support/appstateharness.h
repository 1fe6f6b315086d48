#pragma once

#include "core/api/qtnetworksession.h"
#include "core/api/tornsite.h"
#include "core/settings/apikeystore.h"
#include "core/settings/settingsstore.h"
#include "core/state/appparts.h"
#include "core/state/appstate.h"
#include "core/state/shortcutsmanager.h"
#include "core/util/sharedtick.h"
#include "support/countingsession.h"
#include "support/fakeclock.h"
#include "support/loopbackserver.h"
#include "support/manualdelays.h"
#include "support/memorycredentialstore.h"
#include "support/recordingservices.h"

#include <QTemporaryDir>

#include <memory>

namespace quillmere {

struct ScreenContext;

// A state object wired to real networking against a loopback server, a settings file in a
// temporary folder, an in-memory keyring and recording desktop services.
struct AppStateHarness {
    // Obviously fake; holds characters that must be percent-encoded.
    static QString testKey() { return QStringLiteral("TESTKEY0123&#x"); }

    explicit AppStateHarness(const QString &key = testKey());
    // Builds (or rebuilds) the state object over the current settings file.
    AppState &makeState();
    QString settingsPath() const { return dir.filePath(QStringLiteral("quillmere.conf")); }
    // The state's cache folder, inside the temporary folder.
    QString cacheFolder() const { return dir.filePath(QStringLiteral("cache")); }
    // Per-request timeout of the refresh cycle and the watchlist.
    void setRequestTimeout(std::chrono::milliseconds timeout);
    // Runs one fetch and waits until it has ended. When the last request went out less than
    // five seconds ago the clock first moves on to that mark, since none is sent sooner.
    bool refresh(int timeoutMs = 5000);
    // What the screens are built from, over the state made last. Defined beside the screens,
    // in the ui test support, so this harness stays with the core.
    ScreenContext screenContext();

    QTemporaryDir dir;
    LoopbackServer server;
    FakeClock clock;
    SharedTick tick{clock};
    std::unique_ptr<SettingsStore> settings;
    MemoryCredentialStore keyring;
    std::unique_ptr<ApiKeyStore> apiKeys;
    QtNetworkSession network;
    // What the state object is given: the real network, with every request noted at once.
    CountingSession session{network};
    // When set, the key store reads this keyring instead of `keyring`.
    CredentialStore *keyringOverride = nullptr;
    RecordingNotifier notifier;
    RecordingSoundPlayer sound;
    CapturingUrlOpener opener;
    StubLoginItem loginItem;
    AppConfig config;
    std::chrono::milliseconds keyringTimeout{std::chrono::seconds(4)};
    // The loading flag's minimum time: each wait passes on the next turn unless held.
    ManualDelays loadingDelays;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<AppParts> parts;
    std::unique_ptr<AppState> state;
    TornSite site{config.gameSiteBase};
};

} // namespace quillmere
