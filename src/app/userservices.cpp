#include "app/userservices.h"

namespace quillmere {

UserServices::UserServices()
    : settings(SettingsStore::defaultFilePath(), clock)
    , keyring(QStringLiteral("quillmere"))
    , apiKeys(keyring, settings) {
    apiKeys.load();
}

} // namespace quillmere
