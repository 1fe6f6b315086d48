#pragma once

#include "core/services/credentialstore.h"

#include <QHash>

namespace quillmere {

// The demo's keyring: in memory only, holding a placeholder key that no server ever sees.
class DemoKeyring final : public CredentialStore {
public:
    DemoKeyring();
    void read(const QString &entry, QObject *context, ReadDone done) override;
    void write(const QString &entry, const QString &value, QObject *context,
               WriteDone done) override;
    void remove(const QString &entry, QObject *context, WriteDone done) override;

private:
    QHash<QString, QString> m_entries;
};

} // namespace quillmere
