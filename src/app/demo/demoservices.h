#pragma once

#include "app/demo/demokeyring.h"
#include "app/demo/demonetworksession.h"
#include "app/guiservices.h"
#include "app/nullservices.h"
#include "core/api/tornsite.h"
#include "core/history/history.h"
#include "core/history/memoryhistorystore.h"
#include "core/settings/apikeystore.h"
#include "core/settings/settingsstore.h"
#include "core/state/appparts.h"
#include "core/state/appstate.h"
#include "core/state/heldalerts.h"
#include "core/state/recentalerts.h"
#include "core/util/clock.h"
#include "core/util/sharedtick.h"
#include "platform/browser/browserlauncher.h"
#include "platform/notify/dbusnotifier.h"
#include "platform/sound/canberrasoundplayer.h"

#include <QDBusConnection>
#include <QTemporaryDir>

#include <optional>

#include <memory>

namespace quillmere {

// `--demo`: the whole app on built-in sample data. Settings and pending alerts live in a
// temporary folder removed on exit; the keyring is in memory and the network is simulated, so
// nothing of the user's is read or written. Notifications and pages are real.
class DemoServices final : public GuiServices {
public:
    // `clock` stands in for the system clock, so pictures of the demo come out the same each time;
    // `bus` is where notifications go.
    explicit DemoServices(const Clock *clock = nullptr,
                          const QDBusConnection &bus = QDBusConnection::sessionBus());
    ~DemoServices() override;
    DemoServices(const DemoServices &) = delete;
    DemoServices &operator=(const DemoServices &) = delete;

    AppState &appState() override { return *m_state; }
    AppParts &parts() override { return *m_parts; }
    const AppConfig &config() const override { return m_services->config; }
    ApiKeyStore &apiKeys() override { return m_apiKeys; }
    SettingsStore &settings() override { return m_settings; }
    UrlOpener &urlOpener() override { return m_browser; }
    Notifier &notifier() override { return m_notifier; }
    const Clock &clock() const override { return m_clock; }
    const TornSite &site() const override { return m_site; }
    SharedTick &tick() override { return m_tick; }
    LoginItem &loginItem() override { return m_loginItem; }
    History &history() override { return *m_history; }
    RecentAlerts &recentAlerts() override { return m_recent; }
    // What quiet hours hold back until their summary.
    const HeldAlerts &heldAlerts() const { return m_held; }

    // How often the demo polls: often enough that a bar fills once a minute.
    static constexpr int refreshSeconds = 30;
    // The sounds the demo plays (also those the notification server leaves to us).
    CanberraSoundPlayer &sound() { return m_sound; }

private:
    QTemporaryDir m_dir;
    // What XDG_CACHE_HOME was before the demo pointed it into its own folder.
    std::optional<QByteArray> m_userCacheHome;
    SystemClock m_systemClock;
    const Clock &m_clock;
    SettingsStore m_settings;
    DemoKeyring m_keyring;
    ApiKeyStore m_apiKeys;
    DemoNetworkSession m_network;
    TornSite m_site;
    SharedTick m_tick;
    CanberraSoundPlayer m_sound;
    BrowserLauncher m_browser;
    DBusNotifier m_notifier;
    HeldAlerts m_held;
    RecentAlerts m_recent;
    FixedLoginItem m_loginItem;
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<AppParts> m_parts;
    std::unique_ptr<AppState> m_state;
    MemoryHistoryStore m_historyStore;
    std::unique_ptr<History> m_history;
};

} // namespace quillmere
