#pragma once

#include "app/userservices.h"
#include "core/api/tornsite.h"
#include "core/settings/appconfig.h"
#include "core/state/appstate.h"
#include "core/util/sharedtick.h"
#include "platform/autostart/xdgautostart.h"
#include "platform/browser/browserlauncher.h"
#include "platform/notify/dbusnotifier.h"
#include "platform/power/sleepwatcher.h"
#include "platform/sound/canberrasoundplayer.h"

#include <memory>

namespace quillmere {

// The real desktop services of the tray app, each made once, and the state object around them.
class DesktopServices {
public:
    explicit DesktopServices(AppConfig config);
    AppState &appState() { return *m_state; }
    ApiKeyStore &apiKeys() { return m_user.apiKeys; }
    SettingsStore &settings() { return m_user.settings; }
    UrlOpener &urlOpener() { return m_browser; }
    Notifier &notifier() { return m_notifier; }
    const Clock &clock() const { return m_user.clock; }
    const TornSite &site() const { return m_site; }
    SharedTick &tick() { return m_tick; }

private:
    UserServices m_user;
    TornSite m_site;
    SharedTick m_tick;
    CanberraSoundPlayer m_sound;
    BrowserLauncher m_browser;
    DBusNotifier m_notifier;
    XdgAutostart m_loginItem;
    std::unique_ptr<AppState> m_state;
    SleepWatcher m_sleep;
};

} // namespace quillmere
