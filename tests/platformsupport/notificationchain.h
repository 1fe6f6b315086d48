#pragma once

#include "core/api/qtnetworksession.h"
#include "core/settings/apikeystore.h"
#include "core/settings/settingsstore.h"
#include "core/state/appparts.h"
#include "core/state/appservices.h"
#include "core/state/appstate.h"
#include "core/util/sharedtick.h"
#include "platform/notify/dbusnotifier.h"
#include "support/dbussandbox.h"
#include "support/fakeclock.h"
#include "support/loopbackserver.h"
#include "support/memorycredentialstore.h"
#include "support/recordingservices.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace quillmere {

// The app's notification path whole, for end-to-end tests: a private bus with a recording
// notification server that plays no sounds, a loopback game API, the real D-Bus notifier and the
// state object polling that API with a test key, all on one fake clock. Settings, server replies
// and the clock may be set up before start().
class NotificationChain {
public:
    explicit NotificationChain(const QDateTime &start = FakeClock().now());
    ~NotificationChain();
    NotificationChain(const NotificationChain &) = delete;
    NotificationChain &operator=(const NotificationChain &) = delete;

    // Starts the bus and the server, then builds the notifier, the parts and the state object.
    // False with `error` set when the bus or the server did not start.
    bool start(QString *error);
    // One refresh of the user's data through the state object; false when it did not finish.
    bool poll();
    // True once the server has answered a call sent after everything the notifier sent so far.
    bool settle();
    QList<QVariantList> notifyCalls() const { return bus.methodCalls(QStringLiteral("Notify")); }

    const TornSite site{QUrl(QStringLiteral("https://game.invalid/"))};
    DBusSandbox bus;
    QTemporaryDir dir;
    LoopbackServer server;
    FakeClock clock;
    SharedTick tick{clock};
    SettingsStore settings;
    MemoryCredentialStore keyring;
    ApiKeyStore apiKeys{keyring, settings};
    QtNetworkSession network;
    CapturingUrlOpener opener;
    RecordingSoundPlayer sound;
    StubLoginItem loginItem;
    // The sound-theme events the notifier played itself, and the lines it wrote.
    QStringList soundEvents;
    QStringList lines;
    std::unique_ptr<DBusNotifier> notifier;
    std::unique_ptr<AppParts> parts;
    std::unique_ptr<AppState> state;

private:
    std::optional<AppServices> m_services;
    std::unique_ptr<QSignalSpy> m_finished;
};

} // namespace quillmere
