// The lock watcher against a fake logind and a fake screen saver on the private session bus.
#include "platform/session/screenlockwatcher.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

using namespace quillmere;

namespace {

const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/c7");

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

} // namespace

class TestScreenLockWatcher : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { qunsetenv("XDG_SESSION_ID"); }

    void followsTheNamedSessionsLockedHint() {
        qputenv("XDG_SESSION_ID", "c7");
        FakeDesktop desktop(QStringLiteral("fake-logind-1"));
        QVERIFY(desktop.offerLogind());
        desktop.session.locked = true;
        const QDBusConnection bus = QDBusConnection::sessionBus();
        ScreenLockWatcher watcher(bus, bus);
        QSignalSpy ready(&watcher, &ScreenLockWatcher::ready);
        QVERIFY(ready.wait(5000));
        QCOMPARE(watcher.source(), QStringLiteral("logind"));
        QVERIFY(watcher.isLocked());

        QSignalSpy changed(&watcher, &ScreenLockWatcher::lockedChanged);
        desktop.setLockedHint(false);
        QVERIFY(changed.wait(5000));
        QVERIFY(!watcher.isLocked());
        desktop.setLockedHint(true);
        QVERIFY(changed.wait(5000));
        QVERIFY(watcher.isLocked());
        QCOMPARE(changed.size(), 2);
        QVERIFY(desktop.manager.askedPids.isEmpty());
    }

    void withoutASessionIdAsksForOurProcess() {
        FakeDesktop desktop(QStringLiteral("fake-logind-2"));
        QVERIFY(desktop.offerLogind());
        const QDBusConnection bus = QDBusConnection::sessionBus();
        ScreenLockWatcher watcher(bus, bus);
        QSignalSpy ready(&watcher, &ScreenLockWatcher::ready);
        QVERIFY(ready.wait(5000));
        QCOMPARE(desktop.manager.askedPids, QList<quint32>{quint32(::getpid())});
        QVERIFY(!watcher.isLocked());
    }

    void fallsBackToTheScreenSaver() {
        // logind is there but has no such session.
        qputenv("XDG_SESSION_ID", "nope");
        FakeDesktop desktop(QStringLiteral("fake-logind-3"));
        QVERIFY(desktop.offerLogind());
        QVERIFY(desktop.offerScreenSaver());
        desktop.saver.active = true;
        const QDBusConnection bus = QDBusConnection::sessionBus();
        ScreenLockWatcher watcher(bus, bus);
        QSignalSpy ready(&watcher, &ScreenLockWatcher::ready);
        QVERIFY(ready.wait(5000));
        QCOMPARE(watcher.source(), QStringLiteral("screensaver"));
        QVERIFY(watcher.isLocked());
        QSignalSpy changed(&watcher, &ScreenLockWatcher::lockedChanged);
        desktop.setScreenSaverActive(false);
        QVERIFY(changed.wait(5000));
        QVERIFY(!watcher.isLocked());
        // The session's hint is no longer what counts.
        desktop.setLockedHint(true);
        desktop.setScreenSaverActive(true);
        QVERIFY(changed.wait(5000));
        QCOMPARE(changed.size(), 2);
    }

    void nothingToAskReadsAsUnlocked() {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        ScreenLockWatcher watcher(bus, bus);
        QSignalSpy ready(&watcher, &ScreenLockWatcher::ready);
        QVERIFY(ready.wait(5000));
        QCOMPARE(watcher.source(), QStringLiteral("screensaver"));
        QVERIFY(!watcher.isLocked());
    }
};

QTEST_GUILESS_MAIN(TestScreenLockWatcher)
#include "tst_screenlockwatcher.moc"
