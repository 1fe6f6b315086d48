#pragma once

#include "app/nullservices.h"
#include "core/api/qtnetworksession.h"
#include "core/settings/apikeystore.h"
#include "core/settings/appconfig.h"
#include "core/settings/settingsstore.h"
#include "core/state/appstate.h"
#include "core/util/clock.h"
#include "platform/keyring/qtkeychaincredentialstore.h"

#include <memory>

namespace quillmere {

// The services a command-line check needs: the user's real settings, keyring and network, and
// silent stand-ins for everything that would reach the desktop.
class CheckServices {
public:
    explicit CheckServices(AppConfig config);
    AppState &appState() { return *m_state; }

private:
    SystemClock m_clock;
    SettingsStore m_settings;
    QtKeychainCredentialStore m_keyring;
    ApiKeyStore m_apiKeys;
    QtNetworkSession m_network;
    SilentNotifier m_notifier;
    SilentSoundPlayer m_sound;
    IgnoringUrlOpener m_opener;
    FixedLoginItem m_loginItem;
    std::unique_ptr<AppState> m_state;
};

} // namespace quillmere
