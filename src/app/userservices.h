#pragma once

#include "core/api/qtnetworksession.h"
#include "core/services/credentialstore.h"
#include "core/settings/apikeystore.h"
#include "core/settings/settingsstore.h"
#include "core/util/clock.h"
#include "platform/keyring/keychainfallback.h"
#include "platform/keyring/secretservicecredentialstore.h"

#include <QDBusConnection>

#include <memory>

namespace quillmere {

// What every way of running needs: the clock, the user's own settings file and keyring (the key
// starts loading at once) and the network.
struct UserServices {
    using Prompting = SecretServiceCredentialStore::Prompting;

    explicit UserServices(Prompting prompting = Prompting::allowed);

    // The Secret Service when the bus has one; QtKeychain otherwise (a desktop that offers only
    // KWallet's own API), from the first of `moduleDirectories` that has its module.
    static std::unique_ptr<CredentialStore> makeCredentialStore(
        const QString &service, const QDBusConnection &bus, Prompting prompting,
        const QStringList &moduleDirectories = KeychainFallback::moduleDirectories());

    SystemClock clock;
    SettingsStore settings;
    std::unique_ptr<CredentialStore> keyring;
    ApiKeyStore apiKeys;
    QtNetworkSession network;
};

} // namespace quillmere
