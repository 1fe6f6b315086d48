#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class QDBusPendingCall;
class QDBusServiceWatcher;

namespace quillmere {

class SecretSessionCipher;

// The part of the freedesktop Secret Service API (org.freedesktop.secrets) a password needs,
// asynchronous over QtDBus: GNOME Keyring, KeePassXC and recent KDE wallets serve it. Secrets
// travel encrypted (SecretSessionCipher), so a bus monitor sees no key; only a service that
// refuses that falls back to "plain", and the log says so. Every callback runs on this object's
// thread and never after it is destroyed; an empty error means success. Error texts come from
// the service and never carry a secret. Secrets handed in and out are in clear.
class SecretServiceClient final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SecretServiceClient)
public:
    using Attributes = QMap<QString, QString>;
    using Paths = QList<QDBusObjectPath>;
    using Done = std::function<void(const QString &error)>;

    struct Secret {
        QDBusObjectPath session;
        QByteArray parameters;
        QByteArray value;
        QString contentType;
    };

    struct UnlockResult {
        QString error;
        // The user closed the prompt without unlocking.
        bool dismissed = false;
        // What the service reports as unlocked now.
        Paths unlocked;
    };

    static const QString serviceName;

    explicit SecretServiceClient(QDBusConnection bus, QObject *parent = nullptr);
    ~SecretServiceClient() override;

    // True when a Secret Service runs on the bus or the bus can start one.
    static bool isAvailable(const QDBusConnection &bus);
    // The algorithm of the open session; empty before one is open.
    QString sessionAlgorithm() const { return m_algorithm; }
    // Opens sessions with "plain" only (for tests of what the service stores).
    void setPlainOnly(bool plain) { m_plainOnly = plain; }

    void searchItems(
        const Attributes &attributes,
        std::function<void(const QString &error, const Paths &unlocked, const Paths &locked)> done);
    // Unlocks the objects, through the service's prompt when it asks for one. `promptShown` runs
    // when a prompt is up and the answer waits for the user; `done` once everything is settled.
    void unlock(const Paths &objects, std::function<void()> promptShown,
                std::function<void(const UnlockResult &)> done);
    void getSecret(const QDBusObjectPath &item,
                   std::function<void(const QString &error, const Secret &secret)> done);
    // Stores a secret in `collection`; with `replace` an item with the same attributes is
    // overwritten instead of doubled.
    void createItem(const QDBusObjectPath &collection, const QString &label,
                    const Attributes &attributes, const QByteArray &value,
                    const QString &contentType, bool replace, Done done);
    void deleteItem(const QDBusObjectPath &item, Done done);
    // The collection behind the "default" alias; "/" when there is none.
    void defaultCollection(std::function<void(const QString &error, const QDBusObjectPath &)> done);
    // The collection's Locked property; an error counts as locked.
    void collectionLocked(const QDBusObjectPath &collection,
                          std::function<void(const QString &error, bool locked)> done);

Q_SIGNALS:
    // A collection was locked or unlocked, by us, another program or the user.
    void collectionLockChanged(const QDBusObjectPath &collection, bool locked);

private Q_SLOTS:
    void promptCompleted(bool dismissed, const QDBusVariant &result, const QDBusMessage &message);
    void propertiesChanged(const QString &interface, const QVariantMap &changed,
                           const QStringList &invalidated, const QDBusMessage &message);

private:
    using PromptDone =
        std::function<void(const QString &error, bool dismissed, const QDBusVariant &result)>;

    void withSession(std::function<void(const QString &error)> then);
    void openSession(bool encrypted);
    void sessionOpened(const QString &error);
    void runPrompt(const QDBusObjectPath &prompt, PromptDone done);
    void finishPrompt(const QString &path, const QString &error, bool dismissed,
                      const QDBusVariant &result);
    void watch(const QDBusPendingCall &call, std::function<void(const QDBusPendingCall &)> then);
    QDBusMessage methodCall(const QString &path, const QString &interface,
                            const QString &method) const;

    QDBusConnection m_bus;
    QDBusServiceWatcher *m_ownerWatcher = nullptr;
    QDBusObjectPath m_session;
    QString m_algorithm;
    bool m_plainOnly = false;
    // The running service answered NotSupported to the encrypted session.
    bool m_encryptionRefused = false;
    std::shared_ptr<SecretSessionCipher> m_cipher;
    bool m_sessionOpening = false;
    QList<std::function<void(const QString &)>> m_sessionWaiters;
    QHash<QString, PromptDone> m_prompts;
};

} // namespace quillmere

Q_DECLARE_METATYPE(quillmere::SecretServiceClient::Secret)

// The (oayays) struct of the Secret Service API, for callers that build or read one themselves.
QDBusArgument &operator<<(QDBusArgument &argument,
                          const quillmere::SecretServiceClient::Secret &secret);
const QDBusArgument &operator>>(const QDBusArgument &argument,
                                quillmere::SecretServiceClient::Secret &secret);
