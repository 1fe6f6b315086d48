#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QVariantMap>

// A fake logind (one session, "c7", that every process belongs to) and a fake screen saver, on a
// bus connection of their own, as the real ones would be another process. Header only.
namespace quillmere::fakelogind {

inline const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/c7");

// logind's session object, with the one property we read.
class FakeSession : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool LockedHint READ lockedHint)
public:
    bool lockedHint() const { return locked; }
    bool locked = false;
};

// logind's manager: knows one session, "c7", which every process belongs to.
class FakeManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    QList<quint32> askedPids;

public Q_SLOTS:
    QDBusObjectPath GetSession(const QString &id) {
        if (id != QLatin1String("c7")) {
            sendErrorReply(QStringLiteral("org.freedesktop.login1.NoSuchSession"),
                           QStringLiteral("No session"));
            return {};
        }
        return QDBusObjectPath(sessionPath);
    }
    QDBusObjectPath GetSessionByPID(quint32 pid) {
        askedPids.append(pid);
        return QDBusObjectPath(sessionPath);
    }
};

class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    bool active = false;
public Q_SLOTS:
    bool GetActive() { return active; }
};

// The fakes on a connection of their own, as another process would have them.
struct FakeDesktop {
    explicit FakeDesktop(const QString &name)
        : bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)) {}
    ~FakeDesktop() {
        bus.unregisterService(QStringLiteral("org.freedesktop.login1"));
        bus.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
        QDBusConnection::disconnectFromBus(bus.name());
    }
    bool offerLogind() {
        return bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager,
                                  QDBusConnection::ExportAllSlots) &&
               bus.registerObject(sessionPath, &session, QDBusConnection::ExportAllProperties) &&
               bus.registerService(QStringLiteral("org.freedesktop.login1"));
    }
    bool offerScreenSaver() {
        return bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                                  QDBusConnection::ExportAllSlots) &&
               bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
    }
    void setLockedHint(bool locked) {
        session.locked = locked;
        QDBusMessage changed = QDBusMessage::createSignal(
            sessionPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("PropertiesChanged"));
        changed << QStringLiteral("org.freedesktop.login1.Session")
                << QVariantMap{{QStringLiteral("LockedHint"), locked}} << QStringList();
        bus.send(changed);
    }
    void setScreenSaverActive(bool active) {
        saver.active = active;
        QDBusMessage changed = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/ScreenSaver"),
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"));
        changed << active;
        bus.send(changed);
    }

    QDBusConnection bus;
    FakeManager manager;
    FakeSession session;
    FakeScreenSaver saver;
};

} // namespace quillmere::fakelogind
