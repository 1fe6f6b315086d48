#pragma once

#include "core/services/credentialstore.h"

#include <QString>

namespace quillmere {

// CredentialStore over QtKeychain: the Secret Service (gnome-keyring, KeePassXC) or KWallet.
// Entries belong to `service`. There is no plain-text fallback: without a keyring every job
// fails and the caller keeps the secret in memory.
class QtKeychainCredentialStore final : public CredentialStore {
public:
    explicit QtKeychainCredentialStore(const QString &service);

    void read(const QString &entry, QObject *context, ReadDone done) override;
    void write(const QString &entry, const QString &value, QObject *context,
               WriteDone done) override;
    void remove(const QString &entry, QObject *context, WriteDone done) override;

    QString service() const { return m_service; }

private:
    QString m_service;
};

} // namespace quillmere
