#pragma once

#include "app/guiservices.h"
#include "app/userservices.h"
#include "core/api/qtwebposter.h"
#include "core/api/tornsite.h"
#include "core/forward/alertforwarder.h"
#include "core/forward/forwardingsetup.h"
#include "core/history/history.h"
#include "core/settings/appconfig.h"
#include "core/state/appparts.h"
#include "core/state/appstate.h"
#include "core/state/heldalerts.h"
#include "core/state/recentalerts.h"
#include "core/util/sharedtick.h"
#include "platform/autostart/xdgautostart.h"
#include "platform/browser/browserlauncher.h"
#include "platform/history/sqlitehistorystore.h"
#include "platform/network/networkmanagerwatcher.h"
#include "platform/notify/dbusnotifier.h"
#include "platform/power/sleepwatcher.h"
#include "platform/session/screenlockwatcher.h"
#include "platform/sound/canberrasoundplayer.h"

#include <memory>

namespace quillmere {

// The real desktop services of the tray app, each made once, and the state object around them.
class DesktopServices final : public GuiServices {
public:
    explicit DesktopServices(AppConfig config);
    AppState &appState() override { return m_state; }
    AppParts &parts() override { return m_parts; }
    const AppConfig &config() const override { return m_services.config; }
    ApiKeyStore &apiKeys() override { return m_user.apiKeys; }
    SettingsStore &settings() override { return m_user.settings; }
    UrlOpener &urlOpener() override { return m_browser; }
    Notifier &notifier() override { return m_notifier; }
    const Clock &clock() const override { return m_user.clock; }
    const TornSite &site() const override { return m_site; }
    SharedTick &tick() override { return m_tick; }
    LoginItem &loginItem() override { return m_loginItem; }
    History &history() override { return *m_history; }
    ForwardingSetup *forwarding() override { return &m_forwarding; }
    RecentAlerts &recentAlerts() override { return m_recent; }

private:
    UserServices m_user;
    TornSite m_site;
    SharedTick m_tick;
    CanberraSoundPlayer m_sound;
    BrowserLauncher m_browser;
    DBusNotifier m_notifier;
    HeldAlerts m_held;
    RecentAlerts m_recent;
    XdgAutostart m_loginItem;
    NetworkManagerWatcher m_reachability;
    AppServices m_services;
    AppParts m_parts;
    AppState m_state;
    SleepWatcher m_sleep;
    SqliteHistoryStore m_historyStore;
    std::unique_ptr<History> m_history;
    QtWebPoster m_poster;
    AlertForwarder m_forwarder;
    ForwardingSetup m_forwarding;
    ScreenLockWatcher m_lock;
};

} // namespace quillmere
