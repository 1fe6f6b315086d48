// The QtKeychain module's entry points, opened by keychainfallback.cpp. Only these two names
// are exported; the version keeps a module from another build from being used.
#include "core/util/buildinfo.h"
#include "platform/keyring/qtkeychaincredentialstore.h"

#include <QtGlobal>

extern "C" {

// The version of the build this module belongs to.
Q_DECL_EXPORT const char *quillmere_keychain_version() {
    return QUILLMERE_VERSION;
}

// A new store for `service`, owned by the caller, as a quillmere::CredentialStore pointer.
Q_DECL_EXPORT void *quillmere_keychain_store(const QString *service) {
    quillmere::CredentialStore *store = new quillmere::QtKeychainCredentialStore(*service);
    return store;
}

} // extern "C"
