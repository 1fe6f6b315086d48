#pragma once

#include "app/nullservices.h"
#include "app/userservices.h"
#include "core/settings/appconfig.h"
#include "core/state/appparts.h"
#include "core/state/appstate.h"
#include "core/util/sharedtick.h"

namespace quillmere {

// The services a command-line check needs: the user's real settings, keyring and network, and
// silent stand-ins for everything that would reach the desktop.
class CheckServices {
public:
    explicit CheckServices(AppConfig config);
    AppState &appState() { return m_state; }
    const Clock &clock() const { return m_user.clock; }
    const ApiKeyStore &apiKeys() const { return m_user.apiKeys; }

private:
    // A terminal command puts up no unlock prompt; it says the keyring is locked.
    UserServices m_user{UserServices::Prompting::never};
    SharedTick m_tick;
    SilentNotifier m_notifier;
    SilentSoundPlayer m_sound;
    IgnoringUrlOpener m_opener;
    FixedLoginItem m_loginItem;
    AppServices m_services;
    AppParts m_parts;
    AppState m_state;
};

} // namespace quillmere
