// Quiet hours through the whole chain: polls of a loopback game API applied by the state object,
// the real D-Bus notifier with its scheduler, and a recording notification server.
#include "core/state/heldalerts.h"
#include "core/state/recentalerts.h"
#include "platformsupport/notificationchain.h"

#include <QSignalSpy>
#include <QTest>

using namespace quillmere;

namespace {

QByteArray reply(int energy) {
    return QStringLiteral(R"({"name":"Sleeper","player_id":7,
        "energy":{"current":%1,"maximum":150},"nerve":{"current":10,"maximum":50},
        "happy":{"current":10,"maximum":5000},"life":{"current":100,"maximum":100},
        "cooldowns":{"drug":0,"medical":0,"booster":0},
        "status":{"state":"Okay","description":"Okay"}})")
        .arg(energy)
        .toUtf8();
}

QDateTime utc(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2026, 2, day), QTime(hour, minute), QTimeZone::utc());
}

} // namespace

class TestQuietHoursEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The state object reads quiet hours in the system's zone.
    void initTestCase() { qputenv("TZ", "UTC"); }

    void heldThroughTheNightThenOneSummary() {
        NotificationChain chain(utc(1, 23, 30));
        chain.server.enqueueReply(QStringLiteral("user/"), LoopbackReply::json(reply(140)));
        chain.server.setReply(QStringLiteral("user/"), LoopbackReply::json(reply(150)));
        chain.settings.setFlag(keys::quietHours, true);
        chain.settings.setNumber(keys::quietHoursStart, 23 * 60);
        chain.settings.setNumber(keys::quietHoursEnd, 7 * 60);
        QString error;
        QVERIFY2(chain.start(&error), qPrintable(error));
        DBusNotifier &notifier = *chain.notifier;
        FakeClock &clock = chain.clock;
        HeldAlerts held(notifier, clock, chain.settings,
                        chain.dir.filePath(QStringLiteral("state/held-alerts.json")),
                        QTimeZone::utc());
        notifier.setHold(&held);
        // The alerts screen's list, fed as the app wires it.
        RecentAlerts recent(clock, chain.dir.filePath(QStringLiteral("state/recent-alerts.json")));
        QObject::connect(&notifier, &DBusNotifier::alertDecided, &recent, &RecentAlerts::record);
        const auto recentTitles = [&recent] {
            QStringList titles;
            for (const RecentAlert &alert : recent.entries())
                titles.append(alert.title + QStringLiteral(" @") +
                              alert.at.toString(QStringLiteral("HH:mm")));
            return titles;
        };
        QSignalSpy raised(&notifier, &DBusNotifier::raised);

        // Energy fills at night, and a scheduled alert comes due at night.
        QVERIFY(chain.poll());
        clock.advance(60);
        QVERIFY(chain.poll());
        notifier.scheduleNotification(
            QStringLiteral("Landing Soon!"), QStringLiteral("You will arrive in Japan in 1 minute"),
            NotificationType::travelApproaching, utc(2, 1), QStringLiteral("travel_1min_alert"));
        clock.set(utc(2, 1));
        notifier.replanAlerts();
        QVERIFY(chain.settle());
        QCOMPARE(chain.notifyCalls().size(), 0);
        QCOMPARE(raised.size(), 0);
        QCOMPARE(held.held().size(), 2);
        // Held, yet listed as they happened.
        QCOMPARE(recentTitles(), (QStringList{QStringLiteral("Landing Soon! @01:00"),
                                              QStringLiteral("Energy 100%! ⚡️ @23:31")}));
        // Silent: neither the theme's sound nor the energy rule's own.
        QVERIFY(chain.soundEvents.isEmpty());
        QVERIFY(chain.sound.played.isEmpty());

        // Nothing until the end, then one summary.
        clock.set(utc(2, 6, 59));
        notifier.replanAlerts();
        QVERIFY(chain.settle());
        QCOMPARE(chain.notifyCalls().size(), 0);
        clock.set(utc(2, 7));
        notifier.replanAlerts();
        QTRY_COMPARE(chain.notifyCalls().size(), 1);
        const QVariantList summary = chain.notifyCalls().constFirst();
        QCOMPARE(summary.at(3).toString(), QStringLiteral("While You Were Away"));
        QCOMPARE(summary.at(4).toString(), QStringLiteral("Energy 100%! ⚡️, Landing Soon!"));
        // Forwarding hears of the summary alone.
        QCOMPARE(raised.size(), 1);
        QCOMPARE(raised.first().at(3).toUrl(), chain.site.home().value());
        QVERIFY(held.held().isEmpty());
        QCOMPARE(recentTitles().size(), 3);
        QCOMPARE(recentTitles().first(), QStringLiteral("While You Were Away @07:00"));
        QTRY_COMPARE(chain.soundEvents.size(), 1);

        // The day's notifications are shown as they come.
        notifier.send(QStringLiteral("Drug Ready! 💊"), QString(), NotificationType::drugReady);
        QTRY_COMPARE(chain.notifyCalls().size(), 2);
        QCOMPARE(chain.notifyCalls().constLast().at(3).toString(), QStringLiteral("Drug Ready! 💊"));
    }
};

QTEST_GUILESS_MAIN(TestQuietHoursEndToEnd)
#include "tst_quiethours_e2e.moc"
