#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace quillmere {

// Whether the screen is locked: logind's LockedHint for our session (the one XDG_SESSION_ID
// names, else the one our process belongs to), followed through PropertiesChanged; where logind
// has no session for us, the desktop's org.freedesktop.ScreenSaver and its ActiveChanged.
// Unknown reads as unlocked.
class ScreenLockWatcher final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScreenLockWatcher)
public:
    ScreenLockWatcher(const QDBusConnection &systemBus, const QDBusConnection &sessionBus,
                      QObject *parent = nullptr);

    bool isLocked() const { return m_locked; }
    // Where the answer comes from: "logind", "screensaver" or empty while still asking.
    QString source() const { return m_source; }

Q_SIGNALS:
    void lockedChanged(bool locked);
    // The source is known (and the first answer in, when there was one).
    void ready();

private Q_SLOTS:
    void sessionPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                  const QStringList &invalidated);
    void screenSaverActiveChanged(bool active);

private:
    void askLogind();
    void followSession(const QString &path);
    void readLockedHint();
    void useScreenSaver();
    void setLocked(bool locked);

    QDBusConnection m_system;
    QDBusConnection m_session;
    QString m_sessionPath;
    QString m_source;
    bool m_locked = false;
};

} // namespace quillmere
