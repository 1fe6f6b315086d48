// Forwarded alerts over the real network stack to loopback servers shaped like ntfy and a
// Discord webhook, which record what arrives.
#include "core/api/qtwebposter.h"
#include "core/forward/alertforwarder.h"
#include "support/fakeclock.h"
#include "support/loopbackserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace quillmere;
using namespace std::chrono_literals;

namespace {

// Handed over with both target kinds: ntfy must get it as a bearer header, the webhook must not,
// and no failure text may show it.
const QString secretToken = QStringLiteral("tk_SECRETTOKEN123");
const ForwardedAlert energy{QStringLiteral("Energy Full!"), QStringLiteral("Energy is at 150/150"),
                            NotificationType::energy,
                            QUrl(QStringLiteral("https://www.torn.com/gym.php"))};
// The empty URL makes this the alert without a page to open; energy carries the link that the ntfy
// test expects under "click".
const ForwardedAlert nerve{QStringLiteral("Nerve Full!"), QStringLiteral("Nerve is at 60/60"),
                           NotificationType::nerve, QUrl()};

// Members are built in declaration order, so the forwarder stands last: its constructor takes
// poster and clock, which must exist by then. It is also the first to be destroyed.
struct Rig {
    // The first duration is the window in which alerts gather into one message, the second the
    // pause before a retry. Both are short so that tests can outwait them.
    explicit Rig(AlertForwarder::Timing timing = {20ms, 20ms})
        : forwarder(poster, clock, timing) {}
    // The last path segment, "alerts", is the topic. The forwarder posts to the server root and
    // names the topic in the JSON, so replies for this target are set at "/".
    ForwardTarget ntfy() const { return {ForwardKind::ntfy, server.url(QStringLiteral("alerts"))}; }
    ForwardTarget discord() const {
        return {ForwardKind::discord, server.url(QStringLiteral("api/webhooks/42/SECRETHOOK"))};
    }
    // Waits for `count` requests in all.
    bool received(int count) {
        // Returns as soon as the total is reached, so it can't show that no further request
        // follows. Tests that need an exact number wait for an outcome signal and then compare the
        // size.
        return QTest::qWaitFor([&] { return server.requests().size() >= count; }, 5000);
    }
    // The index counts from 0 in order of arrival and must exist, so wait for the request first. A
    // body that isn't a JSON object gives an empty one, and the comparisons then fail.
    QJsonObject body(int index) const {
        return QJsonDocument::fromJson(server.requests().at(index).body).object();
    }
    // The server answers `reply` at `path`; alerts go to `target` while the screen is locked.
    void lockedTo(const ForwardTarget &target, const QString &path, const LoopbackReply &reply,
                  const QString &token = QString()) {
        // The reply is in place before anything can be sent. Locking matters because the forwarder
        // starts in whileLocked mode, where alertRaised sends nothing from an unlocked screen.
        server.setReply(path, reply);
        forwarder.setTarget(target, token);
        forwarder.setScreenLocked(true);
    }
    // Raises the energy alert and waits for the forwarder's `outcome` signal.
    template <typename Signal> bool raiseEnergyUntil(Signal outcome) {
        // The spy is connected before the alert is raised, so the outcome can't slip past it. Pass
        // delivered or dropped; false means that neither came within five seconds for the one
        // asked.
        QSignalSpy spy(&forwarder, outcome);
        forwarder.alertRaised(energy);
        return spy.wait(5000);
    }

    LoopbackServer server;
    // The time of day is part of the expected failure text, "HTTP 403, 19:04", so changing it here
    // breaks that comparison.
    FakeClock clock{QDateTime(QDate(2026, 3, 1), QTime(19, 4), QTimeZone::utc())};
    QtWebPoster poster{2s};
    AlertForwarder forwarder;
};

} // namespace

class TestAlertForwarder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The failure text shows a wall-clock time. Without a fixed zone, 19:04 UTC could read as
    // another hour on the machine running the test.
    void initTestCase() { qputenv("TZ", "UTC"); }
    void lockedAlertReachesNtfy();
    void webhookGetsTheDiscordShape();
    void nothingIsSentWhileUnlockedByDefault();
    void alwaysSendsUnlocked();
    void closeAlertsGoOutAsOne();
    void aFailureIsRetriedOnceThenDropped();
    void aRedirectToAnotherHostIsRefused();
    void noTargetSendsNothing();
};

void TestAlertForwarder::lockedAlertReachesNtfy() {
    Rig rig;
    rig.lockedTo(rig.ntfy(), QStringLiteral("/"), LoopbackReply::json("{}"), secretToken);
    rig.forwarder.alertRaised(energy);
    QVERIFY(rig.received(1));
    const LoopbackRequest &request = rig.server.requests().first();
    QCOMPARE(request.method, "POST");
    QCOMPARE(request.path, QStringLiteral("/"));
    QCOMPARE(request.header("authorization"), "Bearer " + secretToken.toUtf8());
    const QJsonObject json = rig.body(0);
    QCOMPARE(json.value(u"topic").toString(), QStringLiteral("alerts"));
    QCOMPARE(json.value(u"title").toString(), energy.title);
    QCOMPARE(json.value(u"message").toString(), energy.body);
    QCOMPARE(json.value(u"click").toString(), QStringLiteral("https://www.torn.com/gym.php"));
    QCOMPARE(json.value(u"tags").toArray(), QJsonArray{QStringLiteral("energy")});
    QTRY_VERIFY(rig.forwarder.failureText().isEmpty());
}

void TestAlertForwarder::webhookGetsTheDiscordShape() {
    Rig rig;
    // A 204 with an empty body must count as delivered. The token is passed on purpose, to show
    // that it stays out of a webhook request.
    rig.lockedTo(rig.discord(), QStringLiteral("api/webhooks/42/SECRETHOOK"),
                 LoopbackReply::json("", 204), secretToken);
    QVERIFY(rig.raiseEnergyUntil(&AlertForwarder::delivered));
    const LoopbackRequest &request = rig.server.requests().first();
    QCOMPARE(request.path, QStringLiteral("/api/webhooks/42/SECRETHOOK"));
    QVERIFY(!request.hasHeader("authorization"));
    QCOMPARE(rig.body(0).value(u"content").toString(),
             QStringLiteral("**Energy Full!**\nEnergy is at 150/150"));
}

void TestAlertForwarder::nothingIsSentWhileUnlockedByDefault() {
    Rig rig;
    rig.server.setReply(QStringLiteral("/"), LoopbackReply::json("{}"));
    rig.forwarder.setTarget(rig.ntfy());
    QVERIFY(rig.forwarder.mode() == ForwardMode::whileLocked);
    rig.forwarder.alertRaised(energy);
    // The test alert is sent whatever the lock, and after the batch window has passed: it is
    // the only message to arrive.
    QSignalSpy delivered(&rig.forwarder, &AlertForwarder::delivered);
    // 50 ms is past the 20 ms window, so an alert wrongly queued above would have arrived first
    // and made the count 2.
    QTimer::singleShot(50ms, &rig.forwarder, [&rig] { rig.forwarder.sendTest(); });
    QVERIFY(delivered.wait(5000));
    QCOMPARE(rig.server.requests().size(), 1);
    QCOMPARE(rig.body(0).value(u"title").toString(), QStringLiteral("Quillmere test alert"));
}

void TestAlertForwarder::alwaysSendsUnlocked() {
    Rig rig;
    rig.server.setReply(QStringLiteral("/"), LoopbackReply::json("{}"));
    rig.forwarder.setTarget(rig.ntfy());
    // The rig never locks the screen here, so the mode alone lets the alert through.
    rig.forwarder.setMode(ForwardMode::always);
    rig.forwarder.alertRaised(nerve);
    QVERIFY(rig.received(1));
    QCOMPARE(rig.body(0).value(u"title").toString(), nerve.title);
}

void TestAlertForwarder::closeAlertsGoOutAsOne() {
    // Ten times the usual window, so that both alerts fall into it even on a slow machine.
    Rig rig({200ms, 20ms});
    rig.lockedTo(rig.ntfy(), QStringLiteral("/"), LoopbackReply::json("{}"));
    QSignalSpy delivered(&rig.forwarder, &AlertForwarder::delivered);
    rig.forwarder.alertRaised(energy);
    rig.forwarder.alertRaised(nerve);
    QVERIFY(delivered.wait(5000));
    QCOMPARE(rig.server.requests().size(), 1);
    // The title counts the gathered alerts, and the tags hold one entry for each of the two types.
    QCOMPARE(rig.body(0).value(u"title").toString(), QStringLiteral("2 Quillmere alerts"));
    QCOMPARE(rig.body(0).value(u"tags").toArray().size(), 2);
}

void TestAlertForwarder::aFailureIsRetriedOnceThenDropped() {
    Rig rig;
    // The 403 stays in place for later requests, so the retry meets it too: two requests, then
    // dropped.
    rig.lockedTo(rig.ntfy(), QStringLiteral("/"), LoopbackReply::json("{}", 403), secretToken);
    QVERIFY(rig.raiseEnergyUntil(&AlertForwarder::dropped));
    QCOMPARE(rig.server.requests().size(), 2);
    QCOMPARE(rig.forwarder.failureText(), QStringLiteral("Forwarding failed: HTTP 403, 19:04"));
    // Not a loop: a later message, sent after several retry intervals, is the only one to come.
    rig.server.setReply(QStringLiteral("/"), LoopbackReply::json("{}"));
    QSignalSpy delivered(&rig.forwarder, &AlertForwarder::delivered);
    QTimer::singleShot(100ms, &rig.forwarder, [&rig] { rig.forwarder.sendTest(); });
    QVERIFY(delivered.wait(5000));
    // Two failed attempts plus the test message. A further retry within the 100 ms, five retry
    // pauses, would make it four.
    QCOMPARE(rig.server.requests().size(), 3);
    QVERIFY(rig.forwarder.failureText().isEmpty());
}

void TestAlertForwarder::aRedirectToAnotherHostIsRefused() {
    Rig rig;
    LoopbackServer elsewhere;
    // This server would accept the message, so a count of zero shows that the redirect wasn't
    // followed.
    elsewhere.setReply(QStringLiteral("/"), LoopbackReply::json("{}"));
    // Same machine, another host name: the body must not follow.
    QUrl other = elsewhere.url(QStringLiteral("/"));
    other.setHost(QStringLiteral("localhost"));
    // 307 asks the client to repeat the POST with its body, where other redirects may turn into a
    // GET. That makes it the case in which the alert text could leave for another host.
    rig.server.setReply(QStringLiteral("/"), LoopbackReply::redirect(other.toEncoded(), 307));
    rig.forwarder.setTarget(rig.ntfy(), secretToken);
    QSignalSpy dropped(&rig.forwarder, &AlertForwarder::dropped);
    rig.forwarder.sendTest();
    QVERIFY(dropped.wait(5000));
    QCOMPARE(elsewhere.requests().size(), 0);
    const QString failure = rig.forwarder.failureText();
    QVERIFY(failure.startsWith(QStringLiteral("Forwarding failed: redirected to another host")));
    QVERIFY(!failure.contains(secretToken));
    // "alerts" is the topic from the target address, which must stay out of the text as the token
    // does.
    QVERIFY(!failure.contains(QStringLiteral("alerts")));
}

void TestAlertForwarder::noTargetSendsNothing() {
    Rig rig;
    rig.lockedTo(rig.ntfy(), QStringLiteral("/"), LoopbackReply::json("{}"));
    rig.forwarder.alertRaised(energy);
    // Switched off inside the batch window: the waiting alert goes with it.
    rig.forwarder.setTarget(std::nullopt);
    // With no target even a test message, which ignores the lock, must go nowhere.
    rig.forwarder.sendTest();
    // Past the window, a test to another address is the only message anywhere.
    LoopbackServer other;
    other.setReply(QStringLiteral("/"), LoopbackReply::json("{}"));
    QSignalSpy delivered(&rig.forwarder, &AlertForwarder::delivered);
    QTimer::singleShot(100ms, &rig.forwarder, [&rig, &other] {
        rig.forwarder.setTarget(ForwardTarget{ForwardKind::ntfy, other.url(QStringLiteral("t"))});
        rig.forwarder.sendTest();
    });
    QVERIFY(delivered.wait(5000));
    // Had the waiting alert outlived the change of target, it would show up as a second request
    // here or as one at the first server.
    QCOMPARE(other.requests().size(), 1);
    QCOMPARE(rig.server.requests().size(), 0);
}

// Runs on QCoreApplication: there is an event loop for the sockets and timers, but no display is
// needed.
QTEST_GUILESS_MAIN(TestAlertForwarder)
#include "tst_alertforwarder.moc"
