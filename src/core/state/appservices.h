#pragma once

#include "core/settings/appconfig.h"
#include "core/util/cachefolder.h"

#include <QString>

namespace quillmere {

class ApiKeyStore;
class Clock;
class LoginItem;
class NetworkSession;
class Notifier;
class SettingsStore;
class SharedTick;
class SoundPlayer;
class UrlOpener;

// The outside effects the state object and its parts are built around. The composition root
// makes each service once.
struct AppServices {
    NetworkSession &session;
    const Clock &clock;
    // The one 1-second heartbeat of live displays, on `clock`.
    SharedTick &tick;
    SettingsStore &settings;
    ApiKeyStore &apiKeys;
    Notifier &notifier;
    SoundPlayer &sound;
    UrlOpener &urlOpener;
    LoginItem &launchAtLogin;
    AppConfig config;
    // Where data that can be fetched again is kept (the item catalogue).
    QString cacheFolder = quillmere::cacheFolder();
};

} // namespace quillmere
