// The running app's state as panels and scripts read it: the service on a private bus over a
// state object fed by a loopback game server, and `quillmere --status` run as a second process.
#include "platform/status/statusservice.h"
#include "support/appstateharness.h"
#include "support/dbussandbox.h"
#include "support/fixtures.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <algorithm>

using namespace quillmere;

namespace {

// Filled positionally by runStatus(), so the order of exit code, output and error text here has to
// stay in step with its return statement.
struct ProcessRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Listens for StatusChanged from another connection, as a panel would.
class SignalRecorder final : public QObject {
    Q_OBJECT
public:
    // The raw JSON texts in order of arrival. Tests read the first or last entry, and compare the
    // count to tell one announcement from two.
    QStringList received;
public Q_SLOTS:
    // QDBusConnection::connect finds this slot through the string SLOT(record(QString)), so a new
    // name or parameter type would still compile and only fail when the test runs.
    void record(const QString &status) { received.append(status); }
};

// Calls a method and spins the event loop until the answer is in: the service answers on this
// same thread, so a blocking call (QDBusInterface introspects with one when it is made) would
// only end at the bus timeout.
QDBusMessage callAndWait(const QDBusConnection &bus, const QString &method) {
    // The message is addressed by hand, with nothing looked up on the bus first, so no blocking
    // introspection call is made.
    const QDBusMessage call =
        QDBusMessage::createMethodCall(StatusService::serviceName(), StatusService::objectPath(),
                                       StatusService::interfaceName(), method);
    QDBusPendingCall pending = bus.asyncCall(call);
    // qWaitFor processes events while it polls, which is what lets the service on this thread
    // answer. After ten seconds it only warns: the unfinished call then yields an invalid message,
    // and a caller that compares the type with ReplyMessage fails there.
    if (!QTest::qWaitFor([&pending] { return pending.isFinished(); }, 10000))
        qWarning("no answer to %s", qPrintable(method));
    return pending.reply();
}

// A morning at home with nothing running: every bar full, no cooldown, no chain, no bank term.
const QDateTime quietMorning(QDate(2026, 2, 3), QTime(9, 0), QTimeZone::utc());

// Current equals maximum and both timers are 0, so the bar has nothing left to count down. A test
// that wants a bar still filling changes `current` and `fulltime` on the returned object.
QJsonObject fullBar(int maximum) {
    return {{QStringLiteral("current"), maximum}, {QStringLiteral("maximum"), maximum},
            {QStringLiteral("increment"), 5},     {QStringLiteral("interval"), 600},
            {QStringLiteral("ticktime"), 0},      {QStringLiteral("fulltime"), 0}};
}

// `until` is an absolute time in seconds since the epoch, with 0 for a state without an end. That
// differs from `time_left` and the cooldowns, which are seconds from the reply.
QJsonObject stateAt(const QString &state, qint64 until) {
    return {{QStringLiteral("description"), state},
            {QStringLiteral("details"), QString()},
            {QStringLiteral("state"), state},
            {QStringLiteral("color"), QStringLiteral("red")},
            {QStringLiteral("until"), until}};
}

// Builds the reply in three layers: the recorded fixture, then the quiet values, then the caller's
// overrides. Members that neither layer names, such as the player's name, come through from the
// fixture.
QByteArray morningReply(const QJsonObject &overrides) {
    QJsonObject reply =
        QJsonDocument::fromJson(loadFixture(QStringLiteral("user-combined-okay.json"))).object();
    // Absolute times are derived from the same instant the test clock is set to. The trip
    // therefore ended 5000 seconds before the reply, and no landing is still to come.
    const qint64 start = quietMorning.toSecsSinceEpoch();
    const QJsonObject quiet{
        {QStringLiteral("energy"), fullBar(150)},
        {QStringLiteral("nerve"), fullBar(60)},
        {QStringLiteral("happy"), fullBar(5000)},
        {QStringLiteral("life"), fullBar(1000)},
        {QStringLiteral("cooldowns"), QJsonObject{{QStringLiteral("drug"), 0},
                                                  {QStringLiteral("medical"), 0},
                                                  {QStringLiteral("booster"), 0}}},
        {QStringLiteral("travel"),
         QJsonObject{{QStringLiteral("destination"), QStringLiteral("Torn")},
                     {QStringLiteral("timestamp"), start - 5000},
                     {QStringLiteral("departed"), start - 9000},
                     {QStringLiteral("time_left"), 0}}},
        {QStringLiteral("status"), stateAt(QStringLiteral("Okay"), 0)},
        {QStringLiteral("chain"), QJsonObject{{QStringLiteral("current"), 0},
                                              {QStringLiteral("maximum"), 10},
                                              {QStringLiteral("timeout"), 0},
                                              {QStringLiteral("modifier"), 1},
                                              {QStringLiteral("cooldown"), 0}}},
        {QStringLiteral("city_bank"),
         QJsonObject{{QStringLiteral("amount"), 0}, {QStringLiteral("time_left"), 0}}},
    };
    // The order matters, because a later layer replaces what an earlier one inserted. Replacement
    // is by whole top-level member and not merged, so an override of `cooldowns` must list all
    // three cooldowns or the missing ones vanish from the reply.
    for (const QJsonObject &layer : {quiet, overrides}) {
        for (auto it = layer.begin(); it != layer.end(); ++it)
            reply.insert(it.key(), it.value());
    }
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// A member of the report by its path ("cooldowns/drug").
QJsonValue member(const QJsonObject &report, const QString &path) {
    // Walks down one key at a time: "cooldowns/drug" takes the `cooldowns` object, then its `drug`
    // value. A missing key gives an undefined value, which toInteger() turns into 0, so a check
    // for 0 proves something only after the same path has given another number.
    QJsonValue value = report;
    for (const QString &key : path.split(QLatin1Char('/')))
        value = value.toObject().value(key);
    return value;
}

} // namespace

// All tests share one private bus, but each builds its own harness and service as locals. The
// service name must be free again when a test ends, since the next one either registers it or, in
// the exit code 3 test, relies on nobody holding it.
class TestStatusService : public QObject {
    Q_OBJECT

private:
    ProcessRun runStatus(const QStringList &arguments) {
        QProcess process;
        // The child keeps the normal environment except for three variables: the session bus
        // address points at the private bus, so it finds this test's service and not one in the
        // user's session, and without the two display variables it has to work with no screen.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        process.setProcessEnvironment(env);
        // The spy is made before the start so that even a child that ends at once cannot finish
        // unseen.
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(QStringLiteral(QUILLMERE_BINARY),
                      QStringList{QStringLiteral("--status")} + arguments);
        // The service answers on this thread, so wait by spinning the event loop.
        if (!finished.wait(20000))
            process.kill();
        return {process.exitCode(), process.readAllStandardOutput(),
                process.readAllStandardError()};
    }

    // A connection of its own, apart from the one the service uses, so calls and signals really
    // cross the bus. Qt keeps connections by name, so each test that opens this one disconnects it
    // by that name at the end and the next test starts with a fresh one.
    QDBusConnection client() {
        return QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("statusClient"));
    }

    DBusSandbox m_bus;

private Q_SLOTS:
    void initTestCase();
    void answersAndAnnouncesEachAppliedReply();
    void announcesWhenTheReportChangesByItself_data();
    void announcesWhenTheReportChangesByItself();
    void refreshAndShowPanel();
    void refreshFloodSpendsNoAllowance();
    void refreshFloodWhileSlowedDownSendsNothing();
    void commandLinePrintsWhatTheInstanceSays();
    void commandLineWithoutInstanceExitsThree_data();
    void commandLineWithoutInstanceExitsThree();
    void nameHeldByAnotherProgramIsNamed();
};

// A failure here makes Qt Test skip the test functions, so none of them runs against a bus that
// did not start.
void TestStatusService::initTestCase() {
    QString error;
    QVERIFY2(m_bus.start(&error), qPrintable(error));
}

void TestStatusService::answersAndAnnouncesEachAppliedReply() {
    AppStateHarness harness;
    harness.server.setReply(QStringLiteral("user/"),
                            LoopbackReply::fixture(QStringLiteral("user-combined-okay.json")));
    harness.makeState();
    // Declared after the harness on purpose: locals are destroyed in reverse order, so the service
    // goes away before the state and clock it was given. The same order holds in the tests below.
    StatusService service(m_bus.connection(), *harness.state, harness.clock, {});
    QVERIFY(service.isRegistered());

    QDBusConnection bus = client();
    SignalRecorder recorder;
    // The subscription has to be in place before the refresh, or the announcement under test could
    // be sent with nobody listening.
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
        // An error answer would convert to an empty string and then to 0 seconds.
        const QDBusReply<QString> reply = callAndWait(bus, QStringLiteral("Status"));
        return QJsonDocument::fromJson(reply.value().toUtf8())
            .object()[QStringLiteral("cooldowns")][QStringLiteral("drug")]
            .toInteger();
    };
    const qint64 before = drugLeft();
    // No refresh happens between the two calls, so the difference of one second can only come from
    // the clock.
    harness.clock.advance(1);
    QCOMPARE(drugLeft(), before - 1);
    // A second instance cannot take the name.
    StatusService second(m_bus.connection(), *harness.state, harness.clock, {});
    QVERIFY(!second.isRegistered());
    QDBusConnection::disconnectFromBus(QStringLiteral("statusClient"));
}

// Each row puts one change ahead of the quiet morning. Apart from the daily reset, it comes 600
// seconds after the reply, well before the midnight reset 15 hours away, so it must head the
// `upcoming` list.
void TestStatusService::announcesWhenTheReportChangesByItself_data() {
    QTest::addColumn<QJsonObject>("overrides");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QDateTime>("moment");
    // A member that counts down to 0 at the moment; empty when only `upcoming` shows it.
    QTest::addColumn<QString>("counter");
    const qint64 start = quietMorning.toSecsSinceEpoch();
    const QDateTime soon = quietMorning.addSecs(600);
    // 50 energy is missing, which at 5 per 600 seconds would take 6000 seconds. The row still
    // expects the bar to be full after 600, so it also pins down that the report follows the
    // reply's `fulltime` and does not work the time out from increment and interval.
    QJsonObject drained = fullBar(150);
    drained.insert(QStringLiteral("current"), 100);
    drained.insert(QStringLiteral("fulltime"), 600);

    // The quiet reply needs no override here: from 09:00 UTC the next thing to happen is midnight
    // UTC, 54,000 seconds on.
    QTest::newRow("daily reset") << QJsonObject{} << QStringLiteral("dailyReset")
                                 << QDateTime(QDate(2026, 2, 4), QTime(0, 0), QTimeZone::utc())
                                 << QString();
    QTest::newRow("bank investment matures")
        << QJsonObject{{QStringLiteral("city_bank"),
                        QJsonObject{{QStringLiteral("amount"), 2'000'000},
                                    {QStringLiteral("time_left"), 600}}}}
        << QStringLiteral("bankMaturity") << soon << QString();
    QTest::newRow("drug cooldown ends")
        << QJsonObject{{QStringLiteral("cooldowns"), QJsonObject{{QStringLiteral("drug"), 600},
                                                                 {QStringLiteral("medical"), 0},
                                                                 {QStringLiteral("booster"), 0}}}}
        << QStringLiteral("drugCooldown") << soon << QStringLiteral("cooldowns/drug");
    QTest::newRow("energy full") << QJsonObject{{QStringLiteral("energy"), drained}}
                                 << QStringLiteral("energyFull") << soon
                                 << QStringLiteral("bars/energy/fullInSeconds");
    // Two members change together, since the quiet layer would otherwise leave the state at "Okay"
    // during a flight. `timestamp` and `time_left` describe the same landing, one as an absolute
    // time and one as seconds left, and must agree.
    QTest::newRow("landing")
        << QJsonObject{{QStringLiteral("travel"),
                        QJsonObject{{QStringLiteral("destination"), QStringLiteral("Mexico")},
                                    {QStringLiteral("timestamp"), start + 600},
                                    {QStringLiteral("departed"), start - 600},
                                    {QStringLiteral("time_left"), 600}}},
                       {QStringLiteral("status"), stateAt(QStringLiteral("Traveling"), 0)}}
        << QStringLiteral("landing") << soon << QStringLiteral("travel/secondsLeft");
    // The release is given only as an absolute `until`, so the 600 seconds expected in
    // `status/secondsLeft` have to be worked out against the clock.
    QTest::newRow("out of hospital")
        << QJsonObject{{QStringLiteral("status"), stateAt(QStringLiteral("Hospital"), start + 600)}}
        << QStringLiteral("hospitalRelease") << soon << QStringLiteral("status/secondsLeft");
    QTest::newRow("out of jail") << QJsonObject{{QStringLiteral("status"),
                                                 stateAt(QStringLiteral("Jail"), start + 600)}}
                                 << QStringLiteral("jailRelease") << soon
                                 << QStringLiteral("status/secondsLeft");
    QTest::newRow("chain times out")
        << QJsonObject{{QStringLiteral("chain"), QJsonObject{{QStringLiteral("current"), 20},
                                                             {QStringLiteral("maximum"), 25},
                                                             {QStringLiteral("timeout"), 600},
                                                             {QStringLiteral("modifier"), 1},
                                                             {QStringLiteral("cooldown"), 0}}}}
        << QStringLiteral("chainTimeout") << soon << QStringLiteral("chain/secondsLeft");
}

// Followers hear of a change the moment it happens, not at the next poll: the service waits for
// the soonest moment in the report, and what it then sends no longer lists it.
void TestStatusService::announcesWhenTheReportChangesByItself() {
    QFETCH(QJsonObject, overrides);
    QFETCH(QString, kind);
    QFETCH(QDateTime, moment);
    QFETCH(QString, counter);
    AppStateHarness harness;
    // The clock is set before the reply is fetched, so that it is received at the very instant its
    // absolute times were computed from. Otherwise the 600 seconds would not match `moment`.
    harness.clock.set(quietMorning);
    harness.server.setReply(QStringLiteral("user/"), LoopbackReply::json(morningReply(overrides)));
    harness.makeState();
    StatusService service(m_bus.connection(), *harness.state, harness.clock, {});
    QVERIFY(service.isRegistered());
    QDBusConnection bus = client();
    SignalRecorder recorder;
    QVERIFY(bus.connect(StatusService::serviceName(), StatusService::objectPath(),
                        StatusService::interfaceName(), QStringLiteral("StatusChanged"), &recorder,
                        SLOT(record(QString))));
    QVERIFY(harness.refresh());
    QTRY_VERIFY(!recorder.received.isEmpty());
    const auto last = [&recorder] {
        return QJsonDocument::fromJson(recorder.received.constLast().toUtf8()).object();
    };
    const QJsonObject before = last();
    // Only the first entry is compared, which checks the soonest-first order as well as the kind.
    const QJsonObject first = before[QStringLiteral("upcoming")].toArray().first().toObject();
    QCOMPARE(first[QStringLiteral("kind")].toString(), kind);
    const auto at = [](const QJsonValue &entry) {
        return QDateTime::fromString(entry[QStringLiteral("at")].toString(), Qt::ISODate);
    };
    // `at` is ISO text in whole seconds. QDateTime compares instants, so the check does not depend
    // on how the zone is written.
    QCOMPARE(at(first), moment);
    if (!counter.isEmpty())
        QCOMPARE(member(before, counter).toInteger(), 600);

    // Armed for just after that moment, and nothing sooner.
    QCOMPARE(service.armedWait(),
             std::optional(std::chrono::milliseconds(quietMorning.msecsTo(moment) + 50)));
    // The test clock moves only when told to and real timers do not follow it. The test therefore
    // steps to the instant the wait would end and calls announce() itself.
    harness.clock.set(moment.addMSecs(50));
    // Counted before announce(), so that the check below proves one new message and `last()`
    // cannot return the earlier report.
    const qsizetype heard = recorder.received.size();
    service.announce();
    QTRY_COMPARE(recorder.received.size(), heard + 1);
    const QJsonObject after = last();
    for (const QJsonValue &entry : after[QStringLiteral("upcoming")].toArray()) {
        // On failure the message names the kind of the entry that is still listed although its
        // time has passed.
        QVERIFY2(at(entry) != moment, qPrintable(entry[QStringLiteral("kind")].toString()));
    }
    if (!counter.isEmpty())
        QCOMPARE(member(after, counter).toInteger(), 0);
    // The next reset, a day on, is the wait now at the latest.
    QVERIFY(service.armedWait() &&
            *service.armedWait() <= std::chrono::hours(24) + std::chrono::milliseconds(50));
    QDBusConnection::disconnectFromBus(QStringLiteral("statusClient"));
}

void TestStatusService::refreshAndShowPanel() {
    AppStateHarness harness;
    harness.server.setReply(QStringLiteral("user/"),
                            LoopbackReply::fixture(QStringLiteral("user-combined-okay.json")));
    harness.makeState();
    int shown = 0;
    // The callback only counts its calls, so the test can tell that ShowPanel reached it exactly
    // once.
    StatusService service(m_bus.connection(), *harness.state, harness.clock, [&shown] { ++shown; });
    QDBusConnection bus = client();
    // The count is taken first because only the request caused by the bus call matters. The
    // request leaves over the network after the call, so its arrival is waited for.
    const int requestsBefore = int(harness.server.requestsFor(QStringLiteral("user/")).size());
    QCOMPARE(callAndWait(bus, QStringLiteral("Refresh")).type(), QDBusMessage::ReplyMessage);
    QTRY_COMPARE(int(harness.server.requestsFor(QStringLiteral("user/")).size()),
                 requestsBefore + 1);
    QCOMPARE(callAndWait(bus, QStringLiteral("ShowPanel")).type(), QDBusMessage::ReplyMessage);
    // Checked without waiting: by the time the answer to ShowPanel is in, the callback must
    // already have run.
    QCOMPARE(shown, 1);
    QDBusConnection::disconnectFromBus(QStringLiteral("statusClient"));
}

// Any process on the bus may call Refresh(); the player's request allowance must not be
// spent by it. A burst joins the refresh in flight, and the next one waits five seconds.
void TestStatusService::refreshFloodSpendsNoAllowance() {
    AppStateHarness harness;
    harness.server.setReply(QStringLiteral("user/"),
                            LoopbackReply::fixture(QStringLiteral("user-combined-okay.json")));
    harness.makeState();
    StatusService service(m_bus.connection(), *harness.state, harness.clock, {});
    QDBusConnection bus = client();
    // Sends the calls without waiting for their answers, then waits until all are answered, so
    // that no late call slips past the next clock step. In the first flood, 26 of the 50 calls go
    // out before the pause and 24 after the faction request has been seen. Later floods find that
    // count above 0 already and do not pause.
    const auto flood = [&](int calls) {
        QList<QDBusPendingCall> pending;
        for (int i = 0; i < calls; ++i) {
            pending.append(bus.asyncCall(QDBusMessage::createMethodCall(
                StatusService::serviceName(), StatusService::objectPath(),
                StatusService::interfaceName(), QStringLiteral("Refresh"))));
            // Part of the burst arrives after the first refresh has ended.
            if (i == calls / 2)
                QTRY_VERIFY(harness.session.sentTo(QStringLiteral("/faction/")) > 0);
        }
        QVERIFY(QTest::qWaitFor(
            [&] {
                return std::all_of(pending.begin(), pending.end(),
                                   [](const QDBusPendingCall &call) { return call.isFinished(); });
            },
            10000));
    };
    flood(50);
    // 4.9 seconds is just inside the five-second gap, so the second burst must add nothing. The
    // further 100 ms below bring the total to exactly 5000 ms, where one more refresh is allowed.
    harness.clock.advanceMSecs(4900);
    flood(50);
    // Waits for any refresh under way to end before counting, so that a second one started by
    // mistake would show in the numbers.
    QTRY_VERIFY(!harness.state->isLoading());
    QCOMPARE(harness.session.sentTo(QStringLiteral("/user/")), 1);
    QCOMPARE(harness.session.sentTo(QStringLiteral("/faction/")), 1);

    // Five seconds after the last request one more may go.
    harness.clock.advanceMSecs(100);
    flood(50);
    QTRY_VERIFY(!harness.state->isLoading());
    QCOMPARE(harness.session.sentTo(QStringLiteral("/user/")), 2);
    // Each refresh costs two requests, one for the user and one for the faction, so two refreshes
    // make 4 for the 100 calls before the gap ended and the 50 after.
    QCOMPARE(harness.state->apiRequestsLastMinute(), 4);
    QDBusConnection::disconnectFromBus(QStringLiteral("statusClient"));
}

// After "too many requests" only the slowed-down timer asks again: a refresh from outside
// sends nothing and leaves the error saying when polling resumes.
void TestStatusService::refreshFloodWhileSlowedDownSendsNothing() {
    AppStateHarness harness;
    harness.server.setReply(
        QStringLiteral("user/"),
        LoopbackReply::json(R"({"error":{"code":5,"error":"Too many requests"}})"));
    harness.makeState();
    StatusService service(m_bus.connection(), *harness.state, harness.clock, {});
    // The refresh counts as completed even though the reply carries an error. The error shows in
    // errorText(), which is kept to compare with later.
    QVERIFY(harness.refresh());
    const QString error = harness.state->errorText();
    QCOMPARE(error, QStringLiteral("Too many requests: slowing down to 1 min"));

    QDBusConnection bus = client();
    // Thirty seconds is well past the five-second gap between refreshes but short of the
    // one-minute slowdown, so it must be the slowdown that holds the calls back.
    harness.clock.advance(30);
    for (int i = 0; i < 50; ++i)
        QCOMPARE(callAndWait(bus, QStringLiteral("Refresh")).type(), QDBusMessage::ReplyMessage);
    // The callers above got ordinary answers and no D-Bus error, yet the count stays at the one
    // request that met the limit.
    QCOMPARE(harness.session.sentTo(QStringLiteral("/user/")), 1);
    QCOMPARE(harness.state->errorText(), error);
    // The timed poll still asks once its longer wait is over.
    QSignalSpy finished(harness.state.get(), &AppState::refreshFinished);
    // Called directly in place of the timer. It is the one path expected to send a request here,
    // which the Refresh calls did not.
    harness.parts->refresh.pollTick();
    // The count is looked at first because wait() only notices a new signal: one emitted during
    // pollTick() would otherwise be waited for in vain.
    QVERIFY(finished.count() > 0 || finished.wait(5000));
    QCOMPARE(harness.session.sentTo(QStringLiteral("/user/")), 2);
    QDBusConnection::disconnectFromBus(QStringLiteral("statusClient"));
}

void TestStatusService::commandLinePrintsWhatTheInstanceSays() {
    AppStateHarness harness;
    harness.server.setReply(QStringLiteral("user/"),
                            LoopbackReply::fixture(QStringLiteral("user-combined-okay.json")));
    harness.makeState();
    StatusService service(m_bus.connection(), *harness.state, harness.clock, {});
    QVERIFY(harness.refresh());

    // The child asks the service in this process over the bus. runStatus() keeps the event loop
    // turning meanwhile, or the child would get no answer.
    const ProcessRun json = runStatus({QStringLiteral("--json")});
    QCOMPARE(json.exitCode, 0);
    const QJsonObject status = QJsonDocument::fromJson(json.out).object();
    QCOMPARE(status[QStringLiteral("playerId")].toInteger(), 2587304);
    // The refresh sent the user request and the faction request.
    QCOMPARE(status[QStringLiteral("apiRequestsLastMinute")].toInt(), 2);
    QVERIFY(status.contains(QStringLiteral("bars")));
    // What comes next, soonest first, the bank term (from the same reply's money) last.
    const QJsonArray upcoming = status[QStringLiteral("upcoming")].toArray();
    QCOMPARE(upcoming.size(), 8);
    QCOMPARE(upcoming.first()[QStringLiteral("kind")].toString(), QStringLiteral("nerveFull"));
    // The exact number holds however long the child takes to run, because the harness clock stands
    // still. `at` must be that clock's time plus the same 2663 seconds.
    QCOMPARE(upcoming.first()[QStringLiteral("secondsLeft")].toInteger(), 2663);
    QCOMPARE(upcoming.first()[QStringLiteral("at")].toString(),
             harness.clock.now().addSecs(2663).toString(Qt::ISODate));
    QCOMPARE(upcoming.last()[QStringLiteral("kind")].toString(), QStringLiteral("bankMaturity"));

    const ProcessRun waybar = runStatus({QStringLiteral("--waybar")});
    QCOMPARE(waybar.exitCode, 0);
    // The whole JSON object has to fit on one line, ended by a single newline.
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

// No service is made here, so nobody holds the name on the bus. Standard output stays empty in
// every mode, which keeps a script from taking an error text for a report.
void TestStatusService::commandLineWithoutInstanceExitsThree() {
    QFETCH(QStringList, arguments);
    QFETCH(int, errorLines);
    const ProcessRun run = runStatus(arguments);
    QCOMPARE(run.exitCode, 3);
    QVERIFY(run.out.isEmpty());
    QCOMPARE(run.err.count('\n'), errorLines);
    // Covers what counting newlines misses: a message without a line end counts as 0 lines and
    // would otherwise pass in the waybar row.
    QCOMPARE(run.err.isEmpty(), errorLines == 0);
}

// Another program holding the name: the app says so in its log, and `--status` says who it is
// rather than failing without a word.
void TestStatusService::nameHeldByAnotherProgramIsNamed() {
    // A second connection of this same process plays the other program. The bus sees a different
    // owner, but its process id is the test's own, which is why the check below uses
    // applicationPid().
    QDBusConnection squatter =
        QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("squatter"));
    QVERIFY(squatter.registerService(StatusService::serviceName()));
    AppStateHarness harness;
    harness.makeState();
    // Has to come before the service is made, as the warning is expected while it tries to
    // register. Qt Test also fails the test if the message never appears. The owner is matched by
    // pattern because the bus hands out its `:1.N` names as connections arrive.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("status service is not offered: "
                                                           "com.quillmere.Quillmere is held by "
                                                           ":1\\.\\d+ \\(pid \\d+")));
    StatusService service(m_bus.connection(), *harness.state, harness.clock, {});
    QVERIFY(!service.isRegistered());

    const ProcessRun run = runStatus({QStringLiteral("--json")});
    // Exit code 1 sets this case apart from 3, which means that no instance is there at all.
    QCOMPARE(run.exitCode, 1);
    const QString said = QString::fromUtf8(run.err);
    QVERIFY2(said.contains(QStringLiteral("is held by another program: ") + squatter.baseService() +
                           QStringLiteral(" (pid ") +
                           QString::number(QCoreApplication::applicationPid())),
             qPrintable(said));
    QDBusConnection::disconnectFromBus(QStringLiteral("squatter"));
}

// Runs the tests under a QCoreApplication, so they need no display. The moc file is included
// because the classes with Q_OBJECT are defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestStatusService)
#include "tst_statusservice.moc"
