// The running app's state as panels and scripts read it: the service on a private bus over a
// state object fed by a loopback game server, and `quillmere --status` run as a second process.
#include "platform/status/statusservice.h"
#include "support/appstateharness.h"
#include "support/dbussandbox.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace quillmere;

namespace {

struct ProcessRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Listens for StatusChanged from another connection, as a panel would.
class SignalRecorder final : public QObject {
    Q_OBJECT
public:
    QStringList received;
public Q_SLOTS:
    void record(const QString &status) { received.append(status); }
};

// Calls a method and spins the event loop until the answer is in: the service answers on this
// same thread, so a blocking call (QDBusInterface introspects with one when it is made) would
// only end at the bus timeout.
QDBusMessage callAndWait(const QDBusConnection &bus, const QString &method) {
    const QDBusMessage call =
        QDBusMessage::createMethodCall(StatusService::serviceName(), StatusService::objectPath(),
                                       StatusService::interfaceName(), method);
    QDBusPendingCall pending = bus.asyncCall(call);
    if (!QTest::qWaitFor([&pending] { return pending.isFinished(); }, 10000))
        qWarning("no answer to %s", qPrintable(method));
    return pending.reply();
}

} // namespace

class TestStatusService : public QObject {
    Q_OBJECT

private:
    ProcessRun runStatus(const QStringList &arguments) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        process.setProcessEnvironment(env);
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(QStringLiteral(QUILLMERE_BINARY),
                      QStringList{QStringLiteral("--status")} + arguments);
        // The service answers on this thread, so wait by spinning the event loop.
        if (!finished.wait(20000))
            process.kill();
        return {process.exitCode(), process.readAllStandardOutput(),
                process.readAllStandardError()};
    }

    QDBusConnection client() {
        return QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("statusClient"));
    }

    DBusSandbox m_bus;

private Q_SLOTS:
    void initTestCase();
    void answersAndAnnouncesEachAppliedReply();
    void refreshAndShowPanel();
    void commandLinePrintsWhatTheInstanceSays();
    void commandLineWithoutInstanceExitsThree_data();
    void commandLineWithoutInstanceExitsThree();
};

void TestStatusService::initTestCase() {
    QString error;
    QVERIFY2(m_bus.start(&error), qPrintable(error));
}

void TestStatusService::answersAndAnnouncesEachAppliedReply() {
    AppStateHarness harness;
    harness.server.setReply(QStringLiteral("user/"),
                            LoopbackReply::fixture(QStringLiteral("user-combined-okay.json")));
    harness.makeState();
    StatusService service(m_bus.connection(), *harness.state, harness.clock, {});
    QVERIFY(service.isRegistered());

    QDBusConnection bus = client();
    SignalRecorder recorder;
    QVERIFY(bus.connect(StatusService::serviceName(), StatusService::objectPath(),
                        StatusService::interfaceName(), QStringLiteral("StatusChanged"), &recorder,
                        SLOT(record(QString))));
    QVERIFY(harness.refresh());
    QTRY_COMPARE(recorder.received.size(), 1);
    const QJsonObject announced =
        QJsonDocument::fromJson(recorder.received.constFirst().toUtf8()).object();
    QCOMPARE(announced[QStringLiteral("name")].toString(), QStringLiteral("microdust"));

    // Seconds count from the reply's receive instant: a second later, one less.
    const auto drugLeft = [&bus] {
        const QDBusReply<QString> reply = callAndWait(bus, QStringLiteral("Status"));
        return QJsonDocument::fromJson(reply.value().toUtf8())
            .object()[QStringLiteral("cooldowns")][QStringLiteral("drug")]
            .toInteger();
    };
    const qint64 before = drugLeft();
    harness.clock.advance(1);
    QCOMPARE(drugLeft(), before - 1);
    // A second instance cannot take the name.
    StatusService second(m_bus.connection(), *harness.state, harness.clock, {});
    QVERIFY(!second.isRegistered());
    QDBusConnection::disconnectFromBus(QStringLiteral("statusClient"));
}

void TestStatusService::refreshAndShowPanel() {
    AppStateHarness harness;
    harness.server.setReply(QStringLiteral("user/"),
                            LoopbackReply::fixture(QStringLiteral("user-combined-okay.json")));
    harness.makeState();
    int shown = 0;
    StatusService service(m_bus.connection(), *harness.state, harness.clock, [&shown] { ++shown; });
    QDBusConnection bus = client();
    const int requestsBefore = int(harness.server.requestsFor(QStringLiteral("user/")).size());
    QCOMPARE(callAndWait(bus, QStringLiteral("Refresh")).type(), QDBusMessage::ReplyMessage);
    QTRY_COMPARE(int(harness.server.requestsFor(QStringLiteral("user/")).size()),
                 requestsBefore + 1);
    QCOMPARE(callAndWait(bus, QStringLiteral("ShowPanel")).type(), QDBusMessage::ReplyMessage);
    QCOMPARE(shown, 1);
    QDBusConnection::disconnectFromBus(QStringLiteral("statusClient"));
}

void TestStatusService::commandLinePrintsWhatTheInstanceSays() {
    AppStateHarness harness;
    harness.server.setReply(QStringLiteral("user/"),
                            LoopbackReply::fixture(QStringLiteral("user-combined-okay.json")));
    harness.makeState();
    StatusService service(m_bus.connection(), *harness.state, harness.clock, {});
    QVERIFY(harness.refresh());

    const ProcessRun json = runStatus({QStringLiteral("--json")});
    QCOMPARE(json.exitCode, 0);
    const QJsonObject status = QJsonDocument::fromJson(json.out).object();
    QCOMPARE(status[QStringLiteral("playerId")].toInteger(), 2587304);
    // The refresh sent the user request and the faction request.
    QCOMPARE(status[QStringLiteral("apiRequestsLastMinute")].toInt(), 2);
    QVERIFY(status.contains(QStringLiteral("bars")));

    const ProcessRun waybar = runStatus({QStringLiteral("--waybar")});
    QCOMPARE(waybar.exitCode, 0);
    QCOMPARE(waybar.out.count('\n'), 1);
    const QJsonObject line = QJsonDocument::fromJson(waybar.out).object();
    QCOMPARE(line[QStringLiteral("text")].toString(), QStringLiteral("\u26A1 125/150"));
    QCOMPARE(line[QStringLiteral("class")].toString(), QStringLiteral("okay"));

    const ProcessRun summary = runStatus({});
    QCOMPARE(summary.exitCode, 0);
    QVERIFY2(summary.out.contains("microdust [2587304]"), summary.out.constData());
    // Nothing of the key, ever.
    for (const ProcessRun *run : {&json, &waybar, &summary})
        QVERIFY(!(run->out + run->err).contains(AppStateHarness::testKey().toUtf8()));
}

void TestStatusService::commandLineWithoutInstanceExitsThree_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("errorLines");
    QTest::newRow("summary") << QStringList() << 1;
    QTest::newRow("json") << QStringList{QStringLiteral("--json")} << 1;
    // Waybar polls every few seconds and hides the module itself: nothing for its log.
    QTest::newRow("waybar") << QStringList{QStringLiteral("--waybar")} << 0;
}

void TestStatusService::commandLineWithoutInstanceExitsThree() {
    QFETCH(QStringList, arguments);
    QFETCH(int, errorLines);
    const ProcessRun run = runStatus(arguments);
    QCOMPARE(run.exitCode, 3);
    QVERIFY(run.out.isEmpty());
    QCOMPARE(run.err.count('\n'), errorLines);
    QCOMPARE(run.err.isEmpty(), errorLines == 0);
}

QTEST_GUILESS_MAIN(TestStatusService)
#include "tst_statusservice.moc"
