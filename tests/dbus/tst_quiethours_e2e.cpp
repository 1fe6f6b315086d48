// Quiet hours through the whole chain: polls of a loopback game API applied by the state object,
// the real D-Bus notifier with its scheduler, and a recording notification server.
#include "core/api/qtnetworksession.h"
#include "core/settings/apikeystore.h"
#include "core/settings/settingsstore.h"
#include "core/state/appparts.h"
#include "core/state/appstate.h"
#include "core/state/heldalerts.h"
#include "core/state/recentalerts.h"
#include "core/util/sharedtick.h"
#include "platform/notify/dbusnotifier.h"
#include "support/dbussandbox.h"
#include "support/fakeclock.h"
#include "support/loopbackserver.h"
#include "support/memorycredentialstore.h"
#include "support/recordingservices.h"

#include <QSignalSpy>
#include <QTemporaryDir>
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
        DBusSandbox bus;
        QString error;
        QVERIFY2(bus.start(&error), qPrintable(error));
        QVERIFY2(bus.startNotificationServer(QStringLiteral("actions body"), &error),
                 qPrintable(error));

        QTemporaryDir dir;
        QStringList soundEvents;
        LoopbackServer server;
        server.enqueueReply(QStringLiteral("user/"), LoopbackReply::json(reply(140)));
        server.setReply(QStringLiteral("user/"), LoopbackReply::json(reply(150)));
        server.setReply(QStringLiteral("faction/"), LoopbackReply::json(R"({"name":"F","ID":1})"));

        FakeClock clock(utc(1, 23, 30));
        SettingsStore settings(dir.filePath(QStringLiteral("quillmere.conf")));
        settings.setFlag(keys::quietHours, true);
        settings.setNumber(keys::quietHoursStart, 23 * 60);
        settings.setNumber(keys::quietHoursEnd, 7 * 60);
        MemoryCredentialStore keyring;
        keyring.entries.insert(QStringLiteral("apiKey"), QStringLiteral("TESTKEY0123456789"));
        ApiKeyStore apiKeys(keyring, settings);
        apiKeys.load();
        QtNetworkSession network;
        CapturingUrlOpener opener;
        const TornSite site(QUrl(QStringLiteral("https://game.invalid/")));
        DBusNotifier notifier(
            bus.connection(), opener, clock, site, dir.filePath(QStringLiteral("state")),
            [&soundEvents](const QString &event) { soundEvents.append(event); },
            [](const QString &) {});
        HeldAlerts held(notifier, clock, settings,
                        dir.filePath(QStringLiteral("state/held-alerts.json")), QTimeZone::utc());
        notifier.setHold(&held);
        // The alerts screen's list, fed as the app wires it.
        RecentAlerts recent(clock, dir.filePath(QStringLiteral("state/recent-alerts.json")));
        QObject::connect(&notifier, &DBusNotifier::alertDecided, &recent, &RecentAlerts::record);
        const auto recentTitles = [&recent] {
            QStringList titles;
            for (const RecentAlert &alert : recent.entries())
                titles.append(alert.title + QStringLiteral(" @") +
                              alert.at.toString(QStringLiteral("HH:mm")));
            return titles;
        };
        QSignalSpy raised(&notifier, &DBusNotifier::raised);
        RecordingSoundPlayer sound;
        StubLoginItem loginItem;
        AppConfig config;
        config.apiBase = server.baseUrl();
        config.gameSiteBase = QUrl(site.root());
        SharedTick tick(clock);
        const AppServices services{network,  clock, tick,   settings,  apiKeys,
                                   notifier, sound, opener, loginItem, config};
        AppParts parts(services);
        AppState state(services, parts);
        QSignalSpy finished(&state, &AppState::refreshFinished);
        const auto poll = [&] {
            state.fetchData();
            return finished.wait(5000);
        };
        // Every answer the notifier waits for is in once this one is.
        const auto settle = [&] {
            bool done = false;
            notifier.requestPermission([&] { done = true; });
            return QTest::qWaitFor([&] { return done; }, 5000);
        };

        // Energy fills at night, and a scheduled alert comes due at night.
        QVERIFY(poll());
        clock.advance(60);
        QVERIFY(poll());
        notifier.scheduleNotification(
            QStringLiteral("Landing Soon!"), QStringLiteral("You will arrive in Japan in 1 minute"),
            NotificationType::travelApproaching, utc(2, 1), QStringLiteral("travel_1min_alert"));
        clock.set(utc(2, 1));
        notifier.replanAlerts();
        QVERIFY(settle());
        QCOMPARE(bus.methodCalls(QStringLiteral("Notify")).size(), 0);
        QCOMPARE(raised.size(), 0);
        QCOMPARE(held.held().size(), 2);
        // Held, yet listed as they happened.
        QCOMPARE(recentTitles(), (QStringList{QStringLiteral("Landing Soon! @01:00"),
                                              QStringLiteral("Energy 100%! ⚡️ @23:31")}));
        // Silent: neither the theme's sound nor the energy rule's own.
        QVERIFY(soundEvents.isEmpty());
        QVERIFY(sound.played.isEmpty());

        // Nothing until the end, then one summary.
        clock.set(utc(2, 6, 59));
        notifier.replanAlerts();
        QVERIFY(settle());
        QCOMPARE(bus.methodCalls(QStringLiteral("Notify")).size(), 0);
        clock.set(utc(2, 7));
        notifier.replanAlerts();
        QTRY_COMPARE(bus.methodCalls(QStringLiteral("Notify")).size(), 1);
        const QVariantList summary = bus.methodCalls(QStringLiteral("Notify")).constFirst();
        QCOMPARE(summary.at(3).toString(), QStringLiteral("While You Were Away"));
        QCOMPARE(summary.at(4).toString(), QStringLiteral("Energy 100%! ⚡️, Landing Soon!"));
        // Forwarding hears of the summary alone.
        QCOMPARE(raised.size(), 1);
        QCOMPARE(raised.first().at(3).toUrl(), site.home().value());
        QVERIFY(held.held().isEmpty());
        QCOMPARE(recentTitles().size(), 3);
        QCOMPARE(recentTitles().first(), QStringLiteral("While You Were Away @07:00"));
        QTRY_COMPARE(soundEvents.size(), 1);

        // The day's notifications are shown as they come.
        notifier.send(QStringLiteral("Drug Ready! 💊"), QString(), NotificationType::drugReady);
        QTRY_COMPARE(bus.methodCalls(QStringLiteral("Notify")).size(), 2);
        QCOMPARE(bus.methodCalls(QStringLiteral("Notify")).constLast().at(3).toString(),
                 QStringLiteral("Drug Ready! 💊"));
    }
};

QTEST_GUILESS_MAIN(TestQuietHoursEndToEnd)
#include "tst_quiethours_e2e.moc"
