#include "platform/notify/dbusnotifier.h"
#include "platform/power/sleepwatcher.h"

#include "support/dbussandbox.h"
#include "support/fakeclock.h"
#include "support/recordingservices.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace quillmere;

namespace {

const QString logindService = QStringLiteral("org.freedesktop.login1");

// A connection of its own on the private bus that sends what logind sends; `owner` decides
// whether it holds logind's name or only pretends.
class FakeLogind {
public:
    FakeLogind(const QString &address, bool owner)
        : m_name(QStringLiteral("fake-logind-") + QUuid::createUuid().toString())
        , m_bus(QDBusConnection::connectToBus(address, m_name)) {
        if (owner)
            m_owns = m_bus.registerService(logindService);
    }
    ~FakeLogind() {
        if (m_owns)
            m_bus.unregisterService(logindService);
        QDBusConnection::disconnectFromBus(m_name);
    }
    FakeLogind(const FakeLogind &) = delete;
    FakeLogind &operator=(const FakeLogind &) = delete;

    bool isConnected() const { return m_bus.isConnected(); }
    bool ownsName() const { return m_owns; }
    // Returns once the bus has passed the signal on.
    bool prepareForSleep(bool goingToSleep) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
        signal << goingToSleep;
        if (!m_bus.send(signal))
            return false;
        // Messages of one connection stay in order: the answer comes after the signal went out.
        return m_bus.interface()->isServiceRegistered(logindService).isValid();
    }

private:
    QString m_name;
    QDBusConnection m_bus;
    bool m_owns = false;
};

} // namespace

class TestSleepWatcher : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QString error;
        QVERIFY2(m_bus.start(&error), qPrintable(error));
    }

    void resumeIsReported_data() {
        QTest::addColumn<QList<bool>>("signals");
        QTest::addColumn<int>("resumes");
        QTest::newRow("going to sleep only") << QList<bool>{true} << 0;
        QTest::newRow("sleep and wake") << QList<bool>{true, false} << 1;
        QTest::newRow("two nights") << QList<bool>{true, false, true, false} << 2;
    }

    void resumeIsReported() {
        QFETCH(QList<bool>, signals);
        QFETCH(int, resumes);
        FakeLogind logind(m_bus.address(), true);
        QVERIFY(logind.ownsName());
        SleepWatcher watcher(m_bus.connection());
        QVERIFY(watcher.isListening());
        QSignalSpy resumed(&watcher, &SleepWatcher::resumed);

        for (bool goingToSleep : signals)
            QVERIFY(logind.prepareForSleep(goingToSleep));
        // A last wake-up marks the end: once it is heard, everything before it was too.
        QVERIFY(logind.prepareForSleep(false));
        QTRY_COMPARE(resumed.size(), resumes + 1);
    }

    void lookAlikeSenderIsIgnored() {
        FakeLogind logind(m_bus.address(), true);
        FakeLogind impostor(m_bus.address(), false);
        QVERIFY(impostor.isConnected());
        SleepWatcher watcher(m_bus.connection());
        QSignalSpy resumed(&watcher, &SleepWatcher::resumed);

        QVERIFY(impostor.prepareForSleep(false));
        QVERIFY(logind.prepareForSleep(false));
        QTRY_COMPARE(resumed.size(), 1);
    }

    void resumeReplansPendingAlerts() {
        QString error;
        QVERIFY2(m_bus.startNotificationServer(QStringLiteral("actions body"), &error),
                 qPrintable(error));
        QTemporaryDir stateDir;
        FakeClock clock;
        CapturingUrlOpener opener;
        DBusNotifier notifier(m_bus.connection(), opener, clock,
                              TornSite(QUrl(QStringLiteral("https://g/"))), stateDir.path(), {},
                              [](const QString &) {});
        FakeLogind logind(m_bus.address(), true);
        SleepWatcher watcher(m_bus.connection());
        // As the application wires them.
        connect(&watcher, &SleepWatcher::resumed, &notifier, &DBusNotifier::replanAlerts);

        notifier.scheduleNotification(QStringLiteral("Landing Soon!"), QStringLiteral("1 minute"),
                                      NotificationType::travelApproaching, clock.now().addSecs(600),
                                      QStringLiteral("travel_1min_alert"));
        QCOMPARE(notifier.scheduler().armedWaitMSecs(), 600'000);

        // Asleep for an hour: the monotonic timer still has its ten minutes to go.
        QVERIFY(logind.prepareForSleep(true));
        clock.advance(3600);
        QVERIFY(logind.prepareForSleep(false));
        QTRY_COMPARE(m_bus.methodCalls(QStringLiteral("Notify")).size(), 1);
        QCOMPARE(m_bus.methodCalls(QStringLiteral("Notify")).constFirst().at(3).toString(),
                 QStringLiteral("Landing Soon!"));
        QVERIFY(notifier.scheduler().pending().isEmpty());
        m_bus.stopNotificationServer();
    }

    void withoutABusNothingIsHeard() {
        const QDBusConnection none(QStringLiteral("quillmere-test-never-connected"));
        SleepWatcher watcher(none);
        QVERIFY(!watcher.isListening());
    }

private:
    DBusSandbox m_bus;
};

QTEST_GUILESS_MAIN(TestSleepWatcher)
#include "tst_sleepwatcher.moc"
