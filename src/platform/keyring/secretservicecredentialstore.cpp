/*
 * Reads, writes and removes text entries in the keyring by chaining asynchronous
 * SecretServiceClient calls. A read searches by attributes, fetches the first unlocked match and
 * otherwise works out whether the entry is locked away or absent. Writing and removing unlock what
 * they need first and report only when the whole chain has ended. Results are delivered through
 * the caller's context object and dropped once it is gone. m_backgroundPrompt keeps reads from
 * raising a second prompt while one they started is pending, and watchers hear of an unlock that
 * comes after a read was answered.
 */
#include "platform/keyring/secretservicecredentialstore.h"

#include "core/util/logging.h"

#include <QMetaObject>

#include <memory>
#include <utility>

namespace quillmere {

namespace {

using Paths = SecretServiceClient::Paths;
using Answer = std::function<void(CredentialReadResult)>;

// Leaves `value` at its default; only readItem() fills it, for Found.
CredentialReadResult withStatus(CredentialReadResult::Status status, QString error = {}) {
    CredentialReadResult result;
    result.status = status;
    result.error = std::move(error);
    return result;
}

} // namespace

SecretServiceCredentialStore::SecretServiceCredentialStore(const QString &service,
                                                           QDBusConnection bus, Prompting prompting,
                                                           QObject *parent)
    : QObject(parent)
    , m_client(std::move(bus))
    , m_service(service)
    , m_prompting(prompting) {
    // Catches unlocks made by other programs too. The collection is not compared with the default
    // one, so unlocking any collection notifies the watchers.
    connect(&m_client, &SecretServiceClient::collectionLockChanged, this,
            [this](const QDBusObjectPath &, bool locked) {
                if (!locked)
                    notifyUnlocked();
            });
}

SecretServiceCredentialStore::~SecretServiceCredentialStore() = default;

// QtKeychain's own attributes: its schema name, the service as "server" and the entry as "user".
SecretServiceClient::Attributes
SecretServiceCredentialStore::lookupAttributes(const QString &entry) const {
    // Kept to these two so that a search is not narrowed by the type and schema that
    // storedAttributes() adds.
    return {{QStringLiteral("server"), m_service}, {QStringLiteral("user"), entry}};
}

// Has to stay a superset of lookupAttributes(), or read() and remove() would not find what write()
// stored.
SecretServiceClient::Attributes
SecretServiceCredentialStore::storedAttributes(const QString &entry) const {
    SecretServiceClient::Attributes attributes = lookupAttributes(entry);
    attributes.insert(QStringLiteral("type"), QStringLiteral("plaintext"));
    attributes.insert(QStringLiteral("xdg:schema"), QStringLiteral("org.qt.keychain"));
    return attributes;
}

// Answers once with Found, NotFound, Locked or Unavailable. A context in the current thread is
// called directly, one in another thread through its event loop; with a null or destroyed context
// the answer is dropped.
void SecretServiceCredentialStore::read(const QString &entry, QObject *context, ReadDone done) {
    QPointer<QObject> guard(context);
    Answer answer = [guard, done = std::move(done)](const CredentialReadResult &result) {
        if (guard)
            QMetaObject::invokeMethod(guard.data(), [done, result] { done(result); });
    };
    // The search has to be able to run again after an asynchronous unlock, so it lives on the
    // heap. It refers to itself weakly, since a strong reference would form a cycle and never be
    // freed.
    const auto search = std::make_shared<std::function<void(bool)>>();
    // `mayPrompt` is false on the second search, after an unlock that needed no prompt.
    *search = [this, entry, answer, weakSearch = std::weak_ptr(search)](bool mayPrompt) {
        // Held by the pending answer, so a second search can follow an unlock.
        const auto again = weakSearch.lock();
        m_client.searchItems(lookupAttributes(entry), [=, this](const QString &error,
                                                                const Paths &unlocked,
                                                                const Paths &locked) {
            if (!error.isEmpty()) {
                answer(withStatus(CredentialReadResult::Status::Unavailable, error));
                return;
            }
            // An unlocked match wins over locked ones, so no prompt is raised when the entry can
            // be read already. Of several matches the first is taken.
            if (!unlocked.isEmpty()) {
                readItem(unlocked.constFirst(), answer);
                return;
            }
            if (!locked.isEmpty()) {
                // With `mayPrompt` false, an item still locked after the unlock ends in Locked,
                // which keeps search and unlock from looping.
                if (!mayPrompt || m_prompting == Prompting::never || m_backgroundPrompt) {
                    answer(withStatus(CredentialReadResult::Status::Locked));
                    return;
                }
                m_backgroundPrompt = true;
                // Shared by the two callbacks below: it records whether the prompt has already
                // caused an answer, so the read is not answered twice.
                auto answered = std::make_shared<bool>(false);
                m_client.unlock(
                    locked,
                    [answer, answered] {
                        // The user may answer much later; say so now and tell watchers then.
                        *answered = true;
                        answer(withStatus(CredentialReadResult::Status::Locked));
                    },
                    [this, answer, answered, again](const SecretServiceClient::UnlockResult &r) {
                        m_backgroundPrompt = false;
                        const bool unlockedNow = r.error.isEmpty() && !r.dismissed;
                        // Three endings: after a prompt the caller already has Locked, so only
                        // watchers are told; an unlock without a prompt searches again and answers
                        // with the secret; anything else is Locked.
                        if (*answered) {
                            if (unlockedNow)
                                notifyUnlocked();
                        } else if (unlockedNow && !r.unlocked.isEmpty() && again) {
                            (*again)(false);
                        } else {
                            answer(withStatus(CredentialReadResult::Status::Locked));
                        }
                    });
                return;
            }
            readWithoutItem(answer);
        });
    };
    (*search)(true);
}

// The bytes are decoded as UTF-8, matching toUtf8() in write(). A failure here is Unavailable, not
// NotFound, because the search did find the item.
void SecretServiceCredentialStore::readItem(const QDBusObjectPath &item, Answer answer) {
    m_client.getSecret(item, [answer = std::move(answer)](const QString &error,
                                                          const SecretServiceClient::Secret &s) {
        if (!error.isEmpty()) {
            answer(withStatus(CredentialReadResult::Status::Unavailable, error));
            return;
        }
        CredentialReadResult result = withStatus(CredentialReadResult::Status::Found);
        result.value = QString::fromUtf8(s.value);
        answer(result);
    });
}

// Nothing matched. A locked collection may still hold the entry where the service cannot search,
// so "not found" is only said of an unlocked keyring.
void SecretServiceCredentialStore::readWithoutItem(const Answer &answer) {
    m_client.defaultCollection([this, answer](const QString &error,
                                              const QDBusObjectPath &collection) {
        if (!error.isEmpty()) {
            answer(withStatus(CredentialReadResult::Status::Unavailable, error));
            return;
        }
        // Without a default collection there is nothing locked left to ask about, so the entry is
        // reported as absent.
        if (collection.path() == QLatin1String("/")) {
            answer(withStatus(CredentialReadResult::Status::NotFound));
            return;
        }
        m_client.collectionLocked(collection, [this, answer, collection](const QString &lockError,
                                                                         bool locked) {
            if (!lockError.isEmpty()) {
                answer(withStatus(CredentialReadResult::Status::Unavailable, lockError));
                return;
            }
            if (!locked) {
                answer(withStatus(CredentialReadResult::Status::NotFound));
                return;
            }
            // Answered before prompting, so the caller does not wait for the user. The unlock
            // below therefore passes no `promptShown`, and its outcome reaches only the watchers,
            // who can read again.
            answer(withStatus(CredentialReadResult::Status::Locked));
            if (m_prompting == Prompting::never || m_backgroundPrompt)
                return;
            m_backgroundPrompt = true;
            m_client.unlock({collection}, {}, [this](const SecretServiceClient::UnlockResult &r) {
                m_backgroundPrompt = false;
                if (r.error.isEmpty() && !r.dismissed && !r.unlocked.isEmpty())
                    notifyUnlocked();
            });
        });
    });
}

// Unlike read(), it waits for the user, because a write or removal cannot go on without the
// unlock. `then` gets an empty text on success; a dismissed prompt or an empty list of unlocked
// objects counts as still locked, even without an error.
void SecretServiceCredentialStore::unlockThen(const Paths &objects,
                                              std::function<void(const QString &)> then) {
    if (m_prompting == Prompting::never) {
        then(tr("the keyring is locked"));
        return;
    }
    m_client.unlock(objects, {},
                    [then = std::move(then)](const SecretServiceClient::UnlockResult &r) {
                        if (!r.error.isEmpty())
                            then(r.error);
                        else if (r.dismissed || r.unlocked.isEmpty())
                            then(tr("the keyring is locked"));
                        else
                            then({});
                    });
}

// Finds the default collection, checks its lock, unlocks it if needed and creates the item. Each
// step passes its error to `finish`, which turns an empty text into success.
void SecretServiceCredentialStore::write(const QString &entry, const QString &value,
                                         QObject *context, WriteDone done) {
    QPointer<QObject> guard(context);
    auto finish = [guard, done = std::move(done)](const QString &error) {
        if (guard)
            QMetaObject::invokeMethod(guard.data(), [done, error] {
                done({error.isEmpty(), error});
            });
    };
    const QByteArray secret = value.toUtf8();
    m_client.defaultCollection([=, this](const QString &error, const QDBusObjectPath &collection) {
        if (!error.isEmpty()) {
            finish(error);
            return;
        }
        if (collection.path() == QLatin1String("/")) {
            finish(tr("the keyring has no default collection"));
            return;
        }
        // Copies what it needs, since it may run long after write() has returned, once the user
        // has answered a prompt.
        const auto create = [=, this] {
            // `replace` is true, so writing an entry again overwrites the item with the same
            // attributes. The service name serves as the label.
            m_client.createItem(collection, m_service, storedAttributes(entry), secret,
                                QStringLiteral("text/plain"), true, finish);
        };
        m_client.collectionLocked(collection, [=, this](const QString &lockError, bool locked) {
            if (!lockError.isEmpty()) {
                finish(lockError);
            } else if (!locked) {
                create();
            } else {
                unlockThen({collection}, [=](const QString &unlockError) {
                    if (unlockError.isEmpty())
                        create();
                    else
                        finish(unlockError);
                });
            }
        });
    });
}

// Removes every match, locked or not, so that duplicates of an entry do not survive.
void SecretServiceCredentialStore::remove(const QString &entry, QObject *context, WriteDone done) {
    QPointer<QObject> guard(context);
    auto finish = [guard, done = std::move(done)](const QString &error) {
        if (guard)
            QMetaObject::invokeMethod(guard.data(), [done, error] {
                done({error.isEmpty(), error});
            });
    };
    m_client.searchItems(
        lookupAttributes(entry),
        [=, this](const QString &error, const Paths &unlocked, const Paths &locked) {
            if (!error.isEmpty()) {
                finish(error);
                return;
            }
            const Paths items = unlocked + locked;
            if (locked.isEmpty()) {
                deleteEach(items, finish);
                return;
            }
            // Only the locked items are unlocked, but all are deleted afterwards. If unlocking
            // fails nothing is deleted, not even the items that were already open.
            unlockThen(locked, [=, this](const QString &unlockError) {
                if (unlockError.isEmpty())
                    deleteEach(items, finish);
                else
                    finish(unlockError);
            });
        });
}

// Deletes one item at a time, each started by the reply to the one before, and stops at the first
// error. With A, B and C where B fails, A is gone, C is kept and `done` gets B's error. `items` is
// a copy that shrinks by one with each round.
void SecretServiceCredentialStore::deleteEach(Paths items,
                                              const std::function<void(const QString &)> &done) {
    // Nothing stored is what removing asked for.
    if (items.isEmpty()) {
        done({});
        return;
    }
    const QDBusObjectPath item = items.takeFirst();
    m_client.deleteItem(item, [this, items, done](const QString &error) {
        if (!error.isEmpty())
            done(error);
        else
            deleteEach(items, done);
    });
}

// The watcher stays registered until its context is destroyed and is called on each unlock, not
// just the next one.
void SecretServiceCredentialStore::watchUnlocked(QObject *context, std::function<void()> fn) {
    m_watchers.append({context, std::move(fn)});
}

// One unlock can arrive here twice, from the prompt's result and from the collection's lock
// signal, so watchers have to tolerate repeated calls.
void SecretServiceCredentialStore::notifyUnlocked() {
    qCDebug(lcKeyring, "The keyring was unlocked");
    // Drops watchers whose context is gone first, so the loop below does not invoke on a null
    // object.
    m_watchers.removeIf([](const Watcher &watcher) { return watcher.context.isNull(); });
    for (const Watcher &watcher : std::as_const(m_watchers))
        QMetaObject::invokeMethod(watcher.context.data(), watcher.fn);
}

} // namespace quillmere
