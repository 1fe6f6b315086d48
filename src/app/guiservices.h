#pragma once

namespace quillmere {

class ApiKeyStore;
struct AppConfig;
struct AppParts;
class AppState;
class Clock;
class ForwardingSetup;
class History;
class LoginItem;
class Notifier;
class RecentAlerts;
class SettingsStore;
class SharedTick;
class TornSite;
class UrlOpener;

// Everything the tray app is put together from: the user's own services, or the demo's.
class GuiServices {
public:
    virtual ~GuiServices() = default;
    virtual AppState &appState() = 0;
    virtual AppParts &parts() = 0;
    virtual const AppConfig &config() const = 0;
    virtual ApiKeyStore &apiKeys() = 0;
    virtual SettingsStore &settings() = 0;
    virtual UrlOpener &urlOpener() = 0;
    virtual Notifier &notifier() = 0;
    virtual const Clock &clock() const = 0;
    virtual const TornSite &site() const = 0;
    virtual SharedTick &tick() = 0;
    virtual LoginItem &loginItem() = 0;
    virtual History &history() = 0;
    // The notifications raised lately, as the alerts screen and the tray tooltip list them.
    virtual RecentAlerts &recentAlerts() = 0;
    // Nothing where alerts are not forwarded (the demo).
    virtual ForwardingSetup *forwarding() { return nullptr; }
};

} // namespace quillmere
