/*
 * Sends requests to the desktop keyring over D-Bus as asynchronous calls whose replies come back
 * through watch(). Work that carries a secret first passes through withSession(), which opens one
 * session, encrypted if possible, and shares it until the service changes owner. Calls that may
 * need the user's consent return a prompt path: runPrompt() parks the callback in m_prompts, and
 * finishPrompt() releases it once, whichever of an answer, a failed call or a vanished service
 * comes first. m_session, m_algorithm and m_cipher describe the same session, so they are set
 * together and cleared together.
 */
#include "platform/keyring/secretserviceclient.h"

#include "core/util/logging.h"
#include "platform/keyring/secretsessioncipher.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

#include <utility>

// The order of the fields is the wire format: object path, two byte arrays, string. operator>> has
// to change with it.
QDBusArgument &operator<<(QDBusArgument &argument,
                          const quillmere::SecretServiceClient::Secret &secret) {
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument,
                                quillmere::SecretServiceClient::Secret &secret) {
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

namespace quillmere {

const QString SecretServiceClient::serviceName = QStringLiteral("org.freedesktop.secrets");

namespace {

// Only the service object has a fixed path; the paths of collections, items and prompts come from
// replies or from the caller.
const QString servicePath = QStringLiteral("/org/freedesktop/secrets");
const QString serviceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString collectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");
const QString itemInterface = QStringLiteral("org.freedesktop.Secret.Item");
const QString promptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// "No prompt needed" in every answer that may carry one.
const QString noPrompt = QStringLiteral("/");

// Callers take an empty text for success, so an error without a message falls back to its name: a
// message of two spaces trims to nothing and the D-Bus error name is returned.
QString describe(const QDBusError &error) {
    if (!error.isValid())
        return {};
    const QString message = error.message().trimmed();
    return message.isEmpty() ? error.name() : message;
}

// QtDBus can only marshal these types inside a QVariant once they are registered. The static
// initialiser does that once per process, however many clients are built.
void registerTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<SecretServiceClient::Secret>();
        qDBusRegisterMetaType<SecretServiceClient::Attributes>();
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace

SecretServiceClient::SecretServiceClient(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus)) {
    registerTypes();
    // A restarted service forgets our session and prompts.
    m_ownerWatcher =
        new QDBusServiceWatcher(serviceName, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    // The session is dropped before the prompts are finished, so a callback that asks for a secret
    // again opens a new session and does not reuse the dead path.
    connect(m_ownerWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] {
        m_session = QDBusObjectPath();
        m_algorithm.clear();
        m_cipher.reset();
        // Another service may take encrypted sessions.
        m_encryptionRefused = false;
        // A copy of the keys, because finishPrompt() erases from m_prompts while the loop runs.
        const QStringList pending = m_prompts.keys();
        for (const QString &path : pending)
            finishPrompt(path, tr("the keyring service went away"), true, {});
    });
    // The empty path matches every object of the service, so one subscription covers all
    // collections; propertiesChanged() tells them apart by the path of the message.
    m_bus.connect(serviceName, QString(), propertiesInterface, QStringLiteral("PropertiesChanged"),
                  this, SLOT(propertiesChanged(QString, QVariantMap, QStringList, QDBusMessage)));
}

// Pending calls need no handling here: their watchers are children of this object. Callbacks still
// waiting in m_prompts are dropped without being called.
SecretServiceClient::~SecretServiceClient() {
    m_bus.disconnect(serviceName, QString(), propertiesInterface,
                     QStringLiteral("PropertiesChanged"), this,
                     SLOT(propertiesChanged(QString, QVariantMap, QStringList, QDBusMessage)));
    for (auto it = m_prompts.cbegin(); it != m_prompts.cend(); ++it) {
        m_bus.disconnect(serviceName, it.key(), promptInterface, QStringLiteral("Completed"), this,
                         SLOT(promptCompleted(bool, QDBusVariant, QDBusMessage)));
    }
}

// Unlike the other requests, these ask the bus daemon and wait for its reply. A failed query
// yields false or an empty list, which counts as not available.
bool SecretServiceClient::isAvailable(const QDBusConnection &bus) {
    if (!bus.isConnected())
        return false;
    QDBusConnectionInterface *daemon = bus.interface();
    if (!daemon)
        return false;
    // A service that is not running still counts when the bus can activate it, since the first
    // call to it will then start it.
    return daemon->isServiceRegistered(serviceName).value() ||
           daemon->activatableServiceNames().value().contains(serviceName);
}

QDBusMessage SecretServiceClient::methodCall(const QString &path, const QString &interface,
                                             const QString &method) const {
    return QDBusMessage::createMethodCall(serviceName, path, interface, method);
}

// Runs `then` once, when the reply or an error arrives. The watcher is a child of this object, so
// destroying the client also drops the callback. A call that has already finished is still
// reported through the event loop, so `then` does not run before watch() returns.
void SecretServiceClient::watch(const QDBusPendingCall &call,
                                std::function<void(const QDBusPendingCall &)> then) {
    auto *watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [then = std::move(then)](QDBusPendingCallWatcher *finished) {
                // Deletion is deferred to the event loop, so `finished` stays valid while `then`
                // reads the reply from it.
                finished->deleteLater();
                then(*finished);
            });
}

// Calls `then` at once when a session is open, possibly before returning; otherwise it queues it.
// Three requests made before the first reply cause one OpenSession call and three waiters,
// answered in the order they came.
void SecretServiceClient::withSession(std::function<void(const QString &error)> then) {
    if (!m_session.path().isEmpty()) {
        then({});
        return;
    }
    m_sessionWaiters.append(std::move(then));
    if (m_sessionOpening)
        return;
    m_sessionOpening = true;
    openSession(!m_plainOnly && !m_encryptionRefused);
}

// Negotiates a session and ends in sessionOpened(), except when a refusal leads to a second, plain
// attempt. Without a cipher the first attempt is plain already; m_encryptionRefused stays as it
// was then, so the next session tries encryption again.
void SecretServiceClient::openSession(bool encrypted) {
    std::shared_ptr<SecretSessionCipher> cipher;
    if (encrypted) {
        cipher = SecretSessionCipher::create();
        if (!cipher) {
            qCWarning(lcKeyring, "Could not prepare an encrypted keyring session");
            encrypted = false;
        }
    }
    QDBusMessage call = methodCall(servicePath, serviceInterface, QStringLiteral("OpenSession"));
    if (encrypted) {
        call << QString::fromLatin1(SecretSessionCipher::algorithm)
             << QVariant::fromValue(QDBusVariant(cipher->publicKey()));
    } else {
        call << QStringLiteral("plain") << QVariant::fromValue(QDBusVariant(QString()));
    }
    // The callback owns the cipher until the reply is accepted. Only then does it become m_cipher,
    // so a half-negotiated cipher is not used for a secret.
    watch(m_bus.asyncCall(call), [this, cipher](const QDBusPendingCall &pending) {
        const QDBusPendingReply<QDBusVariant, QDBusObjectPath> reply(pending);
        // Only NotSupported leads to plain; other errors fail the waiters. The test for a cipher
        // keeps a plain attempt that gets the same answer from being repeated endlessly.
        if (cipher && reply.isError() && reply.error().type() == QDBusError::NotSupported) {
            // Asked once per service: later sessions go straight to plain.
            m_encryptionRefused = true;
            qCWarning(lcKeyring, "The keyring refused an encrypted session; the key will cross "
                                 "the session bus in clear");
            // m_sessionOpening stays true across the retry, so requests arriving meanwhile join
            // the same waiters.
            openSession(false);
            return;
        }
        if (reply.isError()) {
            sessionOpened(describe(reply.error()));
            return;
        }
        // Derives the shared key from the service's public value. On failure m_session stays
        // empty, so the next request negotiates afresh.
        if (cipher && !cipher->agree(reply.argumentAt<0>().variant().toByteArray())) {
            sessionOpened(tr("the keyring sent an unusable session key"));
            return;
        }
        // A null m_cipher is how getSecret() and createItem() recognise a plain session, so it has
        // to change together with m_session.
        m_session = reply.argumentAt<1>();
        m_algorithm =
            cipher ? QString::fromLatin1(SecretSessionCipher::algorithm) : QStringLiteral("plain");
        m_cipher = cipher;
        sessionOpened({});
    });
}

// Clears the flag and empties the list before calling anyone. A waiter that calls withSession()
// again after an error then starts a new attempt and does not append to the list being walked.
void SecretServiceClient::sessionOpened(const QString &error) {
    m_sessionOpening = false;
    const auto waiters = std::exchange(m_sessionWaiters, {});
    for (const auto &waiter : waiters)
        waiter(error);
}

void SecretServiceClient::searchItems(
    const Attributes &attributes,
    std::function<void(const QString &, const Paths &, const Paths &)> done) {
    QDBusMessage call = methodCall(servicePath, serviceInterface, QStringLiteral("SearchItems"));
    call << QVariant::fromValue(attributes);
    watch(m_bus.asyncCall(call), [done = std::move(done)](const QDBusPendingCall &pending) {
        const QDBusPendingReply<Paths, Paths> reply(pending);
        if (reply.isError()) {
            done(describe(reply.error()), {}, {});
            return;
        }
        done({}, reply.argumentAt<0>(), reply.argumentAt<1>());
    });
}

// Collects what the service unlocks at once and, if it returns a prompt, what the prompt adds. No
// error and not dismissed does not mean that everything was unlocked: callers have to look at
// `unlocked`.
void SecretServiceClient::unlock(const Paths &objects, std::function<void()> promptShown,
                                 std::function<void(const UnlockResult &)> done) {
    QDBusMessage call = methodCall(servicePath, serviceInterface, QStringLiteral("Unlock"));
    call << QVariant::fromValue(objects);
    watch(m_bus.asyncCall(call), [this, promptShown = std::move(promptShown),
                                  done = std::move(done)](const QDBusPendingCall &pending) {
        const QDBusPendingReply<Paths, QDBusObjectPath> reply(pending);
        UnlockResult result;
        if (reply.isError()) {
            result.error = describe(reply.error());
            done(result);
            return;
        }
        result.unlocked = reply.argumentAt<0>();
        const QDBusObjectPath prompt = reply.argumentAt<1>();
        if (prompt.path() == noPrompt || prompt.path().isEmpty()) {
            done(result);
            return;
        }
        runPrompt(prompt, [done, result](const QString &error, bool dismissed,
                                         const QDBusVariant &value) mutable {
            result.error = error;
            result.dismissed = dismissed;
            // The value of a completed prompt is a list of paths and extends the first list: if A
            // opened at once and B needed the prompt, `unlocked` ends as A, B. A dismissed
            // prompt's value is not read.
            if (!dismissed && error.isEmpty())
                result.unlocked += qdbus_cast<Paths>(value.variant());
            done(result);
        });
        // Comes after runPrompt(), yet before `done`, because the prompt's outcome arrives through
        // the event loop. Callers can rely on that order.
        if (promptShown)
            promptShown();
    });
}

void SecretServiceClient::runPrompt(const QDBusObjectPath &prompt, PromptDone done) {
    const QString path = prompt.path();
    // Listen before asking: the answer may come as soon as the prompt is shown.
    m_prompts.emplace(path, std::move(done));
    m_bus.connect(serviceName, path, promptInterface, QStringLiteral("Completed"), this,
                  SLOT(promptCompleted(bool, QDBusVariant, QDBusMessage)));
    QDBusMessage call = methodCall(path, promptInterface, QStringLiteral("Prompt"));
    // No window of ours to attach the prompt to.
    call << QString();
    // A successful reply only says that the prompt was started; the outcome comes with the
    // Completed signal. An error means no signal will follow, so the prompt is finished here.
    watch(m_bus.asyncCall(call), [this, path](const QDBusPendingCall &pending) {
        if (pending.isError())
            finishPrompt(path, describe(pending.error()), true, {});
    });
}

// All prompts share this slot, and the path of the message tells which one was answered.
void SecretServiceClient::promptCompleted(bool dismissed, const QDBusVariant &result,
                                          const QDBusMessage &message) {
    finishPrompt(message.path(), {}, dismissed, result);
}

// Shared end of every prompt. The Completed signal, a failed Prompt call and a lost service can
// all arrive for one path; the first takes the entry and later ones find nothing and return.
void SecretServiceClient::finishPrompt(const QString &path, const QString &error, bool dismissed,
                                       const QDBusVariant &result) {
    const auto it = m_prompts.find(path);
    if (it == m_prompts.end())
        return;
    // Moved out and erased before the call, so the callback may start another prompt without
    // disturbing this one.
    const PromptDone done = std::move(it.value());
    m_prompts.erase(it);
    m_bus.disconnect(serviceName, path, promptInterface, QStringLiteral("Completed"), this,
                     SLOT(promptCompleted(bool, QDBusVariant, QDBusMessage)));
    done(error, dismissed, result);
}

// Needs a session first, because the service encodes the secret for the session named in the call.
void SecretServiceClient::getSecret(const QDBusObjectPath &item,
                                    std::function<void(const QString &, const Secret &)> done) {
    withSession([this, item, done = std::move(done)](const QString &sessionError) {
        if (!sessionError.isEmpty()) {
            done(sessionError, {});
            return;
        }
        QDBusMessage call = methodCall(item.path(), itemInterface, QStringLiteral("GetSecret"));
        call << QVariant::fromValue(m_session);
        watch(m_bus.asyncCall(call), [this, done](const QDBusPendingCall &pending) {
            const QDBusPendingReply<Secret> reply(pending);
            if (reply.isError()) {
                done(describe(reply.error()), {});
                return;
            }
            Secret secret = reply.value();
            // In an encrypted session `parameters` holds the IV. Both fields are rewritten so that
            // callers see the same clear value for either kind of session.
            if (m_cipher) {
                const std::optional<QByteArray> plain =
                    m_cipher->decrypt(secret.parameters, secret.value);
                // Reports an error with an empty Secret, so ciphertext is not mistaken for the
                // password.
                if (!plain) {
                    done(tr("the keyring sent a secret that could not be decrypted"), {});
                    return;
                }
                secret.value = *plain;
                secret.parameters.clear();
            }
            done({}, secret);
        });
    });
}

// Encryption happens inside the session callback, since m_cipher and m_session are only known
// there. The item's own path in the reply is ignored; `done` learns only of success or failure.
void SecretServiceClient::createItem(const QDBusObjectPath &collection, const QString &label,
                                     const Attributes &attributes, const QByteArray &value,
                                     const QString &contentType, bool replace, Done done) {
    withSession([=, this, done = std::move(done)](const QString &sessionError) {
        if (!sessionError.isEmpty()) {
            done(sessionError);
            return;
        }
        const QVariantMap properties{{QStringLiteral("org.freedesktop.Secret.Item.Label"), label},
                                     {QStringLiteral("org.freedesktop.Secret.Item.Attributes"),
                                      QVariant::fromValue(attributes)}};
        Secret secret{m_session, {}, value, contentType};
        if (m_cipher) {
            const auto sealed = m_cipher->encrypt(value);
            if (!sealed) {
                done(tr("the key could not be encrypted for the keyring"));
                return;
            }
            secret.parameters = sealed->iv;
            secret.value = sealed->value;
        }
        QDBusMessage call =
            methodCall(collection.path(), collectionInterface, QStringLiteral("CreateItem"));
        call << properties << QVariant::fromValue(secret) << replace;
        watch(m_bus.asyncCall(call), [this, done](const QDBusPendingCall &pending) {
            const QDBusPendingReply<QDBusObjectPath, QDBusObjectPath> reply(pending);
            if (reply.isError()) {
                done(describe(reply.error()));
                return;
            }
            // While a prompt is pending the item is not stored yet, so `done` waits for its
            // outcome.
            const QDBusObjectPath prompt = reply.argumentAt<1>();
            if (prompt.path() == noPrompt || prompt.path().isEmpty()) {
                done({});
                return;
            }
            runPrompt(prompt,
                      [this, done](const QString &error, bool dismissed, const QDBusVariant &) {
                          // The error is tested first because finishPrompt() is given both an
                          // error and dismissed = true when the call fails or the service goes
                          // away; the other order would blame the user.
                          done(!error.isEmpty() ? error
                               : dismissed      ? tr("the keyring prompt was dismissed")
                                                : QString());
                      });
        });
    });
}

// Needs no session, as no secret crosses the bus. It may still need a prompt, handled as in
// createItem().
void SecretServiceClient::deleteItem(const QDBusObjectPath &item, Done done) {
    QDBusMessage call = methodCall(item.path(), itemInterface, QStringLiteral("Delete"));
    watch(m_bus.asyncCall(call), [this, done = std::move(done)](const QDBusPendingCall &pending) {
        const QDBusPendingReply<QDBusObjectPath> reply(pending);
        if (reply.isError()) {
            done(describe(reply.error()));
            return;
        }
        const QDBusObjectPath prompt = reply.value();
        if (prompt.path() == noPrompt || prompt.path().isEmpty()) {
            done({});
            return;
        }
        runPrompt(prompt, [this, done](const QString &error, bool dismissed, const QDBusVariant &) {
            done(!error.isEmpty() ? error
                 : dismissed      ? tr("the keyring prompt was dismissed")
                                  : QString());
        });
    });
}

void SecretServiceClient::defaultCollection(
    std::function<void(const QString &, const QDBusObjectPath &)> done) {
    QDBusMessage call = methodCall(servicePath, serviceInterface, QStringLiteral("ReadAlias"));
    call << QStringLiteral("default");
    watch(m_bus.asyncCall(call), [done = std::move(done)](const QDBusPendingCall &pending) {
        const QDBusPendingReply<QDBusObjectPath> reply(pending);
        if (reply.isError()) {
            done(describe(reply.error()), {});
            return;
        }
        done({}, reply.value());
    });
}

// Properties.Get wraps its answer in a variant, hence the extra unwrapping before toBool().
void SecretServiceClient::collectionLocked(const QDBusObjectPath &collection,
                                           std::function<void(const QString &, bool)> done) {
    QDBusMessage call = methodCall(collection.path(), propertiesInterface, QStringLiteral("Get"));
    call << collectionInterface << QStringLiteral("Locked");
    watch(m_bus.asyncCall(call), [done = std::move(done)](const QDBusPendingCall &pending) {
        const QDBusPendingReply<QDBusVariant> reply(pending);
        if (reply.isError()) {
            done(describe(reply.error()), true);
            return;
        }
        done({}, reply.value().variant().toBool());
    });
}

// Hears property changes of every object of the service and passes on only a collection's Locked;
// a change of another property alone emits nothing.
void SecretServiceClient::propertiesChanged(const QString &interface, const QVariantMap &changed,
                                            const QStringList &invalidated,
                                            const QDBusMessage &message) {
    Q_UNUSED(invalidated);
    if (interface != collectionInterface)
        return;
    const auto locked = changed.constFind(QStringLiteral("Locked"));
    if (locked == changed.constEnd())
        return;
    Q_EMIT collectionLockChanged(QDBusObjectPath(message.path()), locked->toBool());
}

} // namespace quillmere
