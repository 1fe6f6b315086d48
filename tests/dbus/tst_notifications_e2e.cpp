// Two polls of a loopback game API through the state object, with the real D-Bus notifier and a
// recording notification server: exactly the expected notifications must reach the desktop.
#include "platformsupport/notificationchain.h"

#include <QTest>

using namespace quillmere;

namespace {

bool isPending(const DBusNotifier &notifier, const QString &identifier) {
    const auto pending = notifier.scheduler().pending();
    return std::any_of(pending.begin(), pending.end(),
                       [&](const PendingAlert &a) { return a.identifier == identifier; });
}

QByteArray reply(int energy, int drug, qint64 landing, int timeLeft) {
    return QStringLiteral(R"({"name":"Flyer","player_id":7,
        "energy":{"current":%1,"maximum":150},"nerve":{"current":10,"maximum":50},
        "happy":{"current":10,"maximum":5000},"life":{"current":100,"maximum":100},
        "cooldowns":{"drug":%2,"medical":0,"booster":0},
        "travel":{"destination":"Mexico","timestamp":%3,"departed":%4,"time_left":%5},
        "status":{"state":"Traveling","description":"Traveling to Mexico"}})")
        .arg(energy)
        .arg(drug)
        .arg(landing)
        .arg(landing - 1560)
        .arg(timeLeft)
        .toUtf8();
}

} // namespace

class TestNotificationsEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void twoPollsRaiseExactlyTheExpectedNotifications() {
        NotificationChain chain;
        const qint64 now = chain.clock.now().toSecsSinceEpoch();
        chain.server.enqueueReply(QStringLiteral("user/"),
                                  LoopbackReply::json(reply(140, 3600, now + 300, 300)));
        chain.server.enqueueReply(QStringLiteral("user/"),
                                  LoopbackReply::json(reply(150, 0, now + 300, 0)));
        QString error;
        QVERIFY2(chain.start(&error), qPrintable(error));
        const DBusNotifier &notifier = *chain.notifier;

        QVERIFY(chain.poll());
        // The first reply only schedules the landing alert.
        QVERIFY(isPending(notifier, QStringLiteral("travel_1min_alert")));
        // A round trip through the server: whatever the notifier sent before has arrived.
        QVERIFY(chain.settle());
        QVERIFY(chain.notifyCalls().isEmpty());

        chain.clock.advance(300);
        QVERIFY(chain.poll());
        QTRY_COMPARE(chain.notifyCalls().size(), 3);
        QVERIFY(chain.settle());
        const auto calls = chain.notifyCalls();
        QCOMPARE(calls.size(), 3);
        const QList<std::pair<QString, QString>> expected{
            {QStringLiteral("Energy 100%! ⚡️"), QStringLiteral("Energy is now at 150/150")},
            {QStringLiteral("Drug Ready! 💊"), QStringLiteral("Drug cooldown has ended")},
            {QStringLiteral("Landed!"), QStringLiteral("You have arrived in Mexico")},
        };
        const QStringList categories{QStringLiteral("x-quillmere.energy"),
                                     QStringLiteral("x-quillmere.drugReady"),
                                     QStringLiteral("x-quillmere.landed")};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(calls[i].at(0).toString(), QStringLiteral("Quillmere"));
            QCOMPARE(calls[i].at(3).toString(), expected[i].first);
            QCOMPARE(calls[i].at(4).toString(), expected[i].second);
            QVERIFY(calls[i].at(5).toStringList().contains(QStringLiteral("default")));
            QCOMPARE(calls[i].at(6).toMap().value(QStringLiteral("category")).toString(),
                     categories[i]);
        }
        // The server plays no sounds, so each notification sounded through the sound theme; the
        // energy rule asked for its own extra sound as well.
        QCOMPARE(chain.soundEvents.size(), 3);
        QCOMPARE(chain.sound.played.size(), 1);
        QVERIFY(chain.sound.played.first() == NotificationSound::defaultSound);
        // Landing withdrew the pending alert.
        QVERIFY(!isPending(notifier, QStringLiteral("travel_1min_alert")));
        QVERIFY(chain.lines.contains(QStringLiteral("Cancelled travel notifications")));
    }
};

QTEST_GUILESS_MAIN(TestNotificationsEndToEnd)
#include "tst_notifications_e2e.moc"
