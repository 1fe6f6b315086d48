#include "fakecredentialstore.h"

#include <QTimer>

#include <utility>

namespace quillmere {

FakeCredentialStore::FakeCredentialStore(QObject *parent)
    : QObject(parent) {}

FakeCredentialStore::~FakeCredentialStore() = default;

void FakeCredentialStore::deliver(Mode mode, QObject *context, std::function<void()> answer) {
    if (mode == Mode::Hold) {
        m_held.append({context, std::move(answer)});
        return;
    }
    // With `context` as the timer's receiver, nothing arrives once it is gone.
    QTimer::singleShot(m_delay, context, std::move(answer));
}

CredentialReadResult FakeCredentialStore::readResult(const QString &entry, Mode mode) const {
    CredentialReadResult result;
    if (mode == Mode::Unavailable) {
        result.status = CredentialReadResult::Status::Unavailable;
        result.error = m_failureReason;
    } else if (mode == Mode::Locked) {
        result.status = CredentialReadResult::Status::Locked;
    } else if (entries.contains(entry)) {
        result.status = CredentialReadResult::Status::Found;
        result.value = entries.value(entry);
    } else {
        result.status = CredentialReadResult::Status::NotFound;
    }
    return result;
}

void FakeCredentialStore::read(const QString &entry, QObject *context, ReadDone done) {
    ++m_readCount;
    // The answer reflects the entries and mode at the moment it is given.
    deliver(m_readMode, context, [this, entry, done = std::move(done)] {
        done(readResult(entry, m_readMode == Mode::Hold ? Mode::Answer : m_readMode));
    });
}

void FakeCredentialStore::write(const QString &entry, const QString &value, QObject *context,
                                WriteDone done) {
    deliver(m_writeMode, context, [this, entry, value, done = std::move(done)] {
        CredentialWriteResult result;
        if (m_writeMode == Mode::Unavailable || m_writeMode == Mode::Locked) {
            result.error = m_failureReason;
        } else {
            result.ok = true;
            entries.insert(entry, value);
            m_written.append(value);
        }
        done(result);
    });
}

void FakeCredentialStore::remove(const QString &entry, QObject *context, WriteDone done) {
    deliver(m_writeMode, context, [this, entry, done = std::move(done)] {
        CredentialWriteResult result;
        if (m_writeMode == Mode::Unavailable || m_writeMode == Mode::Locked) {
            result.error = m_failureReason;
        } else {
            result.ok = true;
            entries.remove(entry);
            m_written.append(QString());
        }
        done(result);
    });
}

void FakeCredentialStore::releaseHeld() {
    // Answers are computed now; the answer functions read a Hold mode as Answer.
    const QList<Held> held = std::exchange(m_held, {});
    for (const Held &entry : held) {
        if (entry.context)
            entry.answer();
    }
}

void FakeCredentialStore::watchUnlocked(QObject *context, std::function<void()> fn) {
    m_unlockWatchers.append({context, std::move(fn)});
}

void FakeCredentialStore::unlock() {
    for (const Held &watcher : std::as_const(m_unlockWatchers)) {
        if (watcher.context)
            QTimer::singleShot(0, watcher.context.data(), watcher.answer);
    }
}

} // namespace quillmere
