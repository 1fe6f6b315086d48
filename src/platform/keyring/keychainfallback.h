#pragma once

#include "core/services/credentialstore.h"

#include <QStringList>

#include <memory>

namespace quillmere {

// QtKeychain, for desktops whose keyring does not speak the Secret Service (an older KDE with
// KWallet alone), comes from a module of its own so that no one else maps it.
namespace KeychainFallback {

// Where the module is looked for: next to the program (a build tree), then where the package
// installs it. Never the working folder or the environment.
QStringList moduleDirectories();

// A QtKeychain store from the first of `directories` holding a module of this build. Without
// one, a store whose every job fails with a message saying so: the caller then keeps the key in
// memory, as it does when a keyring does not answer.
std::unique_ptr<CredentialStore> load(const QString &service, const QStringList &directories);

} // namespace KeychainFallback

} // namespace quillmere
