#pragma once

#include "core/services/credentialstore.h"
#include "platform/keyring/secretserviceclient.h"

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace quillmere {

// CredentialStore straight over the Secret Service on the session bus. Entries are stored the way
// QtKeychain stores them, so keys saved by older versions are found. A locked keyring answers
// Locked at once (it never waits for the user); when prompting is allowed the service's unlock
// prompt goes up meanwhile, and watchers hear when the keyring is unlocked.
class SecretServiceCredentialStore final : public QObject, public CredentialStore {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SecretServiceCredentialStore)
public:
    enum class Prompting {
        allowed,
        // For commands without a desktop: a locked keyring stays locked.
        never,
    };

    SecretServiceCredentialStore(const QString &service, QDBusConnection bus,
                                 Prompting prompting = Prompting::allowed,
                                 QObject *parent = nullptr);
    ~SecretServiceCredentialStore() override;

    void read(const QString &entry, QObject *context, ReadDone done) override;
    void write(const QString &entry, const QString &value, QObject *context,
               WriteDone done) override;
    void remove(const QString &entry, QObject *context, WriteDone done) override;
    void watchUnlocked(QObject *context, std::function<void()> fn) override;

    QString service() const { return m_service; }
    // What an entry is found by, and what it is stored with.
    SecretServiceClient::Attributes lookupAttributes(const QString &entry) const;
    SecretServiceClient::Attributes storedAttributes(const QString &entry) const;

private:
    struct Watcher {
        QPointer<QObject> context;
        std::function<void()> fn;
    };

    void readItem(const QDBusObjectPath &item, std::function<void(CredentialReadResult)> answer);
    void readWithoutItem(const std::function<void(CredentialReadResult)> &answer);
    void unlockThen(const SecretServiceClient::Paths &objects,
                    std::function<void(const QString &error)> then);
    void deleteEach(SecretServiceClient::Paths items,
                    const std::function<void(const QString &)> &done);
    void notifyUnlocked();

    SecretServiceClient m_client;
    QString m_service;
    Prompting m_prompting;
    bool m_backgroundPrompt = false;
    QList<Watcher> m_watchers;
};

} // namespace quillmere
