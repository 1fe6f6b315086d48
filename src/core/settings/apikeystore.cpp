#include "core/settings/apikeystore.h"

#include "core/settings/settingsstore.h"
#include "core/util/logging.h"

#include <QCoreApplication>
#include <QThread>

#include <utility>

namespace quillmere {

const QString ApiKeyStore::entryName = QStringLiteral("apiKey");

namespace {

QString text(const char *source) {
    return QCoreApplication::translate("ApiKeyStore", source);
}

void runOn(QObject *context, const std::function<void()> &fn) {
    if (context->thread() == QThread::currentThread())
        fn();
    else
        QMetaObject::invokeMethod(context, fn);
}

} // namespace

ApiKeyStore::ApiKeyStore(CredentialStore &store, SettingsStore &settings,
                         std::chrono::milliseconds readTimeout, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_settings(settings) {
    m_readTimer.setSingleShot(true);
    m_readTimer.setInterval(readTimeout);
    connect(&m_readTimer, &QTimer::timeout, this, &ApiKeyStore::readTimedOut);
    m_store.watchUnlocked(this, [this] { keyringUnlocked(); });
}

ApiKeyStore::~ApiKeyStore() = default;

void ApiKeyStore::load() {
    if (m_loadStarted)
        return;
    m_loadStarted = true;
    // Started first: a store may answer before read() returns.
    m_readTimer.start();
    m_store.read(entryName, this,
                 [this](const CredentialReadResult &result) { readAnswered(result); });
}

void ApiKeyStore::readAnswered(const CredentialReadResult &result) {
    const bool late = m_readTimedOut;
    m_readTimer.stop();
    // The user chose a key meanwhile; whatever the keyring held before is stale.
    if (m_userSetKey)
        return;

    // Each path settles the notice and the plain copy first and publishes the key last, so
    // whoever reacts to the key sees the rest already in place.
    const QString plain = m_settings.plainApiKey();
    m_keyringLocked = result.status == CredentialReadResult::Status::Locked;
    switch (result.status) {
    case CredentialReadResult::Status::Found:
        // The keyring copy wins; a leftover plain copy only exposes a key.
        if (!plain.isEmpty())
            m_settings.removePlainApiKey();
        setNotice({});
        useKey(result.value);
        break;
    case CredentialReadResult::Status::NotFound:
        setNotice({});
        if (!plain.isEmpty())
            migratePlainKey(plain);
        useKey(plain);
        break;
    case CredentialReadResult::Status::Locked:
        // Not "no key": the key is most likely in there. Asked again once it is unlocked.
        qCInfo(lcKeyring, "The keyring is locked");
        setNotice(plain.isEmpty() ? text("Your keyring is locked; unlock it to connect")
                                  : text("Your keyring is locked, so your API key stays in the "
                                         "settings file until it is unlocked."));
        useKey(plain);
        break;
    case CredentialReadResult::Status::Unavailable:
        qCInfo(lcAppState, "Keyring unavailable: %s",
               qUtf8Printable(reasonWithoutKey(result.error, plain)));
        if (!late) {
            setNotice(plain.isEmpty()
                          ? text("No keyring is available, so your API key is kept in memory "
                                 "for this session only.")
                          : text("No keyring is available, so your API key stays in the "
                                 "settings file until a keyring can hold it."));
            useKey(plain);
        }
        break;
    }
}

void ApiKeyStore::readTimedOut() {
    if (m_ready)
        return;
    m_readTimedOut = true;
    qCInfo(lcAppState, "Keyring did not answer in time");
    const QString plain = m_settings.plainApiKey();
    setNotice(plain.isEmpty() ? text("The keyring did not answer, so your API key is kept in "
                                     "memory for this session only.")
                              : text("The keyring did not answer, so your API key stays in the "
                                     "settings file until a keyring can hold it."));
    useKey(plain);
}

void ApiKeyStore::keyringUnlocked() {
    // Only a read that found the keyring locked is repeated; a key the user chose stays.
    if (!m_keyringLocked || m_userSetKey || m_rereading)
        return;
    m_rereading = true;
    m_store.read(entryName, this, [this](const CredentialReadResult &result) {
        m_rereading = false;
        readAnswered(result);
    });
}

void ApiKeyStore::setApiKey(const QString &key) {
    m_userSetKey = true;
    m_readTimer.stop();
    saveKey(key);
    useKey(key);
}

void ApiKeyStore::whenReady(QObject *context, std::function<void()> fn) {
    if (!context)
        context = this;
    if (m_ready) {
        runOn(context, fn);
        return;
    }
    m_waiters.append({context, std::move(fn)});
}

// Publishes the key and, the first time, readiness. Last step of every path: a waiter may react
// by calling back into this object.
void ApiKeyStore::useKey(const QString &key) {
    const bool changed = m_key != key;
    const bool becameReady = !m_ready;
    m_key = key;
    m_ready = true;
    if (changed)
        Q_EMIT apiKeyChanged();
    if (!becameReady)
        return;
    Q_EMIT readyChanged();
    const QList<Waiter> waiters = std::exchange(m_waiters, {});
    for (const Waiter &waiter : waiters) {
        if (waiter.context)
            runOn(waiter.context, waiter.fn);
    }
}

void ApiKeyStore::migratePlainKey(const QString &plain) {
    const quint64 generation = ++m_writeGeneration;
    m_store.write(entryName, plain, this,
                  [this, generation, plain](const CredentialWriteResult &result) {
                      // Drop the clear copy only once the keyring really holds the key.
                      if (result.ok && m_settings.plainApiKey() == plain)
                          m_settings.removePlainApiKey();
                      if (generation != m_writeGeneration)
                          return;
                      if (result.ok) {
                          setNotice({});
                      } else {
                          setNotice(text("Could not move your API key to the keyring: %1. It "
                                         "stays in the settings file for now.")
                                        .arg(reasonWithoutKey(result.error, plain)));
                      }
                  });
}

void ApiKeyStore::saveKey(const QString &key) {
    const quint64 generation = ++m_writeGeneration;
    auto done = [this, generation, key](const CredentialWriteResult &result) {
        // Only the latest write decides what the notice says.
        if (generation != m_writeGeneration)
            return;
        if (result.ok) {
            // The keyring now holds the current key, so an older clear copy is only a leak.
            m_settings.removePlainApiKey();
            setNotice({});
        } else if (key.isEmpty()) {
            setNotice(text("Could not remove your API key from the keyring: %1.")
                          .arg(reasonWithoutKey(result.error, key)));
        } else {
            // An older clear copy would otherwise come back at the next start in place of the
            // key the user just chose.
            if (m_settings.plainApiKey() != key)
                m_settings.removePlainApiKey();
            setNotice(text("Could not save your API key to the keyring: %1. It is kept in "
                           "memory for this session only.")
                          .arg(reasonWithoutKey(result.error, key)));
        }
    };
    if (key.isEmpty()) {
        // Clearing the key clears every copy of it.
        m_settings.removePlainApiKey();
        m_store.remove(entryName, this, done);
    } else {
        m_store.write(entryName, key, this, done);
    }
}

void ApiKeyStore::setNotice(const QString &notice) {
    if (m_notice == notice)
        return;
    m_notice = notice;
    Q_EMIT keyringNoticeChanged();
}

QString ApiKeyStore::reasonWithoutKey(QString reason, const QString &key) const {
    if (!key.isEmpty())
        reason.replace(key, QStringLiteral("***"));
    if (!m_key.isEmpty())
        reason.replace(m_key, QStringLiteral("***"));
    reason = reason.trimmed();
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return reason.isEmpty() ? text("unknown error") : reason;
}

} // namespace quillmere
