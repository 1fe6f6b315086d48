// The lock watcher against a fake logind and a fake screen saver on the private session bus.
#include "platform/session/screenlockwatcher.h"
#include "support/fakelogind.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

using namespace quillmere;
using namespace quillmere::fakelogind;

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
