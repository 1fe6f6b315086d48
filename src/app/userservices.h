#pragma once

#include "core/api/qtnetworksession.h"
#include "core/settings/apikeystore.h"
#include "core/settings/settingsstore.h"
#include "core/util/clock.h"
#include "platform/keyring/qtkeychaincredentialstore.h"

namespace quillmere {

// What every way of running needs: the clock, the user's own settings file and keyring (the key
// starts loading at once) and the network.
struct UserServices {
    UserServices();

    SystemClock clock;
    SettingsStore settings;
    QtKeychainCredentialStore keyring;
    ApiKeyStore apiKeys;
    QtNetworkSession network;
};

} // namespace quillmere
