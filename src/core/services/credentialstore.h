#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace quillmere {

struct CredentialReadResult {
    // Locked: the keyring holds (or may hold) the entry but stays locked until the user unlocks
    // it; that is not the same as NotFound.
    enum class Status { Found, NotFound, Locked, Unavailable };
    Status status = Status::Unavailable;
    QString value;
    // Human readable reason when Unavailable; never contains the secret.
    QString error;
};

struct CredentialWriteResult {
    bool ok = false;
    QString error;
};

// The desktop's protected secret store (Secret Service, KWallet). Asynchronous: a keyring may
// prompt or never answer, so callers must not block on it.
class CredentialStore {
public:
    using ReadDone = std::function<void(const CredentialReadResult &)>;
    using WriteDone = std::function<void(const CredentialWriteResult &)>;
    virtual ~CredentialStore() = default;
    // Each callback runs at most once, on the thread of `context`, and never after `context` is
    // destroyed.
    virtual void read(const QString &entry, QObject *context, ReadDone done) = 0;
    virtual void write(const QString &entry, const QString &value, QObject *context,
                       WriteDone done) = 0;
    virtual void remove(const QString &entry, QObject *context, WriteDone done) = 0;
    // Runs fn on context's thread each time a locked keyring becomes unlocked, until context is
    // destroyed. Stores that cannot tell never call it.
    // By value: stores that watch keep the function.
    // NOLINTNEXTLINE(performance-unnecessary-value-param)
    virtual void watchUnlocked(QObject * /*context*/, std::function<void()> /*fn*/) {}
};

} // namespace quillmere
