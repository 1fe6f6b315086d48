#pragma once

#include "core/services/credentialstore.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

namespace quillmere {

class SettingsStore;

// The API key: kept in the keyring, copied in memory for use. A plain copy left in the settings
// file by an older version is moved into the keyring. The key is never written in clear and never
// logged; when no keyring works it lives in memory for this run and keyringNotice says so.
class ApiKeyStore final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ApiKeyStore)
    Q_PROPERTY(bool isReady READ isReady NOTIFY readyChanged)
    Q_PROPERTY(QString keyringNotice READ keyringNotice NOTIFY keyringNoticeChanged)
public:
    ApiKeyStore(CredentialStore &store, SettingsStore &settings,
                std::chrono::milliseconds readTimeout = std::chrono::seconds(4),
                QObject *parent = nullptr);
    ~ApiKeyStore() override;

    // Starts the asynchronous read once; later calls do nothing.
    void load();
    // True once the key is known: found, absent, or the keyring gave up.
    bool isReady() const { return m_ready; }
    // The in-memory copy; empty until ready or when there is none.
    QString apiKey() const { return m_key; }
    // Memory at once, keyring asynchronously; never plain text. An empty key removes the entry.
    void setApiKey(const QString &key);
    // Runs fn on context's thread once ready (at once when already ready). Never after context
    // dies.
    void whenReady(QObject *context, std::function<void()> fn);
    // Empty while the keyring works; a user-facing sentence otherwise.
    QString keyringNotice() const { return m_notice; }
    // The last read found the keyring locked; it is read again when the keyring unlocks.
    bool isKeyringLocked() const { return m_keyringLocked; }

    static const QString entryName;

Q_SIGNALS:
    void apiKeyChanged(); // carries no key
    void readyChanged();
    void keyringNoticeChanged();

private:
    struct Waiter {
        QPointer<QObject> context;
        std::function<void()> fn;
    };

    void readAnswered(const CredentialReadResult &result);
    void readTimedOut();
    void keyringUnlocked();
    void useKey(const QString &key);
    void migratePlainKey(const QString &plain);
    void saveKey(const QString &key);
    void setNotice(const QString &notice);
    QString reasonWithoutKey(QString reason, const QString &key) const;

    CredentialStore &m_store;
    SettingsStore &m_settings;
    QTimer m_readTimer;
    bool m_loadStarted = false;
    bool m_ready = false;
    bool m_readTimedOut = false;
    // Set once the user chose a key: a late keyring answer must not replace it.
    bool m_userSetKey = false;
    bool m_keyringLocked = false;
    bool m_rereading = false;
    quint64 m_writeGeneration = 0;
    QString m_key;
    QString m_notice;
    QList<Waiter> m_waiters;
};

} // namespace quillmere
