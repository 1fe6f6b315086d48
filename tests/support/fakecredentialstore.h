#pragma once

#include "core/services/credentialstore.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>

namespace quillmere {

// A scriptable keyring. It holds entries in memory and answers reads and writes the way a test
// asks: at once (queued), after a delay, with a failure, or only when the test releases them.
class FakeCredentialStore final : public QObject, public CredentialStore {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FakeCredentialStore)
public:
    enum class Mode {
        Answer,      // reads: Found or NotFound from the entries; writes: succeed
        Unavailable, // reads answer Unavailable; writes and removals fail
        Hold,        // nothing is answered until releaseHeld() (never, if it is not called)
        Locked,      // reads answer Locked; writes and removals fail as a locked keyring does
    };

    explicit FakeCredentialStore(QObject *parent = nullptr);
    ~FakeCredentialStore() override;

    void setReadMode(Mode mode) { m_readMode = mode; }
    void setWriteMode(Mode mode) { m_writeMode = mode; }
    // The reason given by failures; tests may put a secret in it to check it is scrubbed.
    void setFailureReason(const QString &reason) { m_failureReason = reason; }
    // Answers come this long after the call (0: on the next event loop pass).
    void setDelay(std::chrono::milliseconds delay) { m_delay = delay; }

    QHash<QString, QString> entries;

    int readCount() const { return m_readCount; }
    // Every value written, in order ("" for a removal).
    const QList<QString> &writtenValues() const { return m_written; }
    int heldCount() const { return int(m_held.size()); }
    // Answers what is held, as the current modes and entries say (a mode still Hold: as Answer).
    void releaseHeld();
    // The user unlocked the keyring: every live watcher hears it.
    void unlock();

    void read(const QString &entry, QObject *context, ReadDone done) override;
    void write(const QString &entry, const QString &value, QObject *context,
               WriteDone done) override;
    void remove(const QString &entry, QObject *context, WriteDone done) override;
    void watchUnlocked(QObject *context, std::function<void()> fn) override;

private:
    struct Held {
        QPointer<QObject> context;
        std::function<void()> answer;
    };
    void deliver(Mode mode, QObject *context, std::function<void()> answer);
    CredentialReadResult readResult(const QString &entry, Mode mode) const;

    Mode m_readMode = Mode::Answer;
    Mode m_writeMode = Mode::Answer;
    QString m_failureReason = QStringLiteral("The fake keyring is switched off.");
    std::chrono::milliseconds m_delay{0};
    int m_readCount = 0;
    QList<QString> m_written;
    QList<Held> m_held;
    QList<Held> m_unlockWatchers;
};

} // namespace quillmere
