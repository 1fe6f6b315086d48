#include "app/userservices.h"

#include "core/util/logging.h"

namespace quillmere {

UserServices::UserServices(Prompting prompting)
    : settings(SettingsStore::defaultFilePath(), clock)
    , keyring(makeCredentialStore(QStringLiteral("quillmere"), QDBusConnection::sessionBus(),
                                  prompting))
    , apiKeys(*keyring, settings) {
    apiKeys.load();
}

std::unique_ptr<CredentialStore>
UserServices::makeCredentialStore(const QString &service, const QDBusConnection &bus,
                                  Prompting prompting, const QStringList &moduleDirectories) {
    if (SecretServiceClient::isAvailable(bus))
        return std::make_unique<SecretServiceCredentialStore>(service, bus, prompting);
    qCInfo(lcKeyring, "No Secret Service on the session bus; trying QtKeychain");
    return KeychainFallback::load(service, moduleDirectories);
}

} // namespace quillmere
