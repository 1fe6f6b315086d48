#pragma once

#include "core/services/credentialstore.h"

#include <QHash>
#include <QPointer>
#include <QTimer>

#include <chrono>

namespace quillmere {

// A keyring that always works, optionally answering reads after a delay.
class MemoryCredentialStore final : public CredentialStore {
public:
    void read(const QString &entry, QObject *context, ReadDone done) override {
        CredentialReadResult result;
        result.status = entries.contains(entry) ? CredentialReadResult::Status::Found
                                                : CredentialReadResult::Status::NotFound;
        result.value = entries.value(entry);
        QTimer::singleShot(readDelay, context, [done, result] { done(result); });
    }
    void write(const QString &entry, const QString &value, QObject *context,
               WriteDone done) override {
        entries.insert(entry, value);
        QTimer::singleShot(0, context, [done] { done({true, {}}); });
    }
    void remove(const QString &entry, QObject *context, WriteDone done) override {
        entries.remove(entry);
        QTimer::singleShot(0, context, [done] { done({true, {}}); });
    }

    QHash<QString, QString> entries;
    std::chrono::milliseconds readDelay{0};
};

} // namespace quillmere
