#include "app/demo/demokeyring.h"

#include "core/settings/apikeystore.h"

#include <QTimer>

namespace quillmere {

DemoKeyring::DemoKeyring() {
    m_entries.insert(ApiKeyStore::entryName, QStringLiteral("DEMO"));
}

void DemoKeyring::read(const QString &entry, QObject *context, ReadDone done) {
    CredentialReadResult result;
    result.status = m_entries.contains(entry) ? CredentialReadResult::Status::Found
                                              : CredentialReadResult::Status::NotFound;
    result.value = m_entries.value(entry);
    QTimer::singleShot(0, context, [done = std::move(done), result] { done(result); });
}

void DemoKeyring::write(const QString &entry, const QString &value, QObject *context,
                        WriteDone done) {
    m_entries.insert(entry, value);
    QTimer::singleShot(0, context, [done = std::move(done)] { done({true, {}}); });
}

void DemoKeyring::remove(const QString &entry, QObject *context, WriteDone done) {
    m_entries.remove(entry);
    QTimer::singleShot(0, context, [done = std::move(done)] { done({true, {}}); });
}

} // namespace quillmere
