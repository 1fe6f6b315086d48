#pragma once

namespace quillmere {

struct AppConfig;
class AppState;
class FeedbackPrompt;
class Clock;
class ForwardingSetup;
class History;
class ItemCatalog;
class LoginItem;
class NotificationServiceStatus;
class RecentAlerts;
class SettingsStore;
class SharedTick;
class ShortcutsManager;
class TornSite;
class UrlOpener;
class Watchlist;

// What every screen is built from. Screens read the state and call its operations; every other
// service they need is here, so none is reached through the state object.
struct ScreenContext {
    AppState &state;
    UrlOpener &opener;
    SettingsStore &settings;
    const Clock &clock;
    const TornSite &site;
    SharedTick &tick;
    ShortcutsManager &shortcuts;
    LoginItem &loginItem;
    Watchlist &watchlist;
    FeedbackPrompt &feedback;
    const AppConfig &config;
    // The player's recorded history; screens built without one show no plots.
    History *history = nullptr;
    // Null where nobody can tell (a notifier without a desktop service behind it).
    const NotificationServiceStatus *notificationService = nullptr;
    // Forwarding alerts to the phone; without it the settings offer none.
    ForwardingSetup *forwarding = nullptr;
    // The game's item catalogue for the watchlist's search; without it the add panel offers the
    // popular items alone.
    ItemCatalog *catalog = nullptr;
    // The notifications raised lately; without it the alerts screen lists none.
    RecentAlerts *recentAlerts = nullptr;
};

} // namespace quillmere
