#pragma once

#include "support/dbussandbox.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace quillmere {

// A real gnome-keyring of its own on a private bus, so a test may lock and unlock it while other
// tests use the session's keyring. The login collection is created unlocked with `password`.
class KeyringSandbox {
public:
    static inline const QString password = QStringLiteral("test-only-password");

    KeyringSandbox() = default;
    ~KeyringSandbox();
    KeyringSandbox(const KeyringSandbox &) = delete;
    KeyringSandbox &operator=(const KeyringSandbox &) = delete;

    bool start(QString *error);

    QString address() const { return m_bus.address(); }
    QDBusConnection connection() const { return m_bus.connection(); }
    QString homePath() const { return m_home.path(); }

    QDBusObjectPath defaultCollection() const;
    // Locking needs no prompt in gnome-keyring.
    bool lock() const;
    // What a login manager does: unlocks with the password, without any prompt.
    bool unlockWithPassword() const;
    bool isLocked() const;

private:
    QTemporaryDir m_home;
    DBusSandbox m_bus;
    QProcess m_daemon;
};

} // namespace quillmere
