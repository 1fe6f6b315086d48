// Two polls of a loopback game API through the state object, with the real D-Bus notifier and a
// recording notification server: exactly the expected notifications must reach the desktop.
#include "core/api/qtnetworksession.h"
#include "core/settings/apikeystore.h"
#include "core/settings/settingsstore.h"
#include "core/state/appparts.h"
#include "core/state/appstate.h"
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

// Returns once the server has answered a call sent after everything the notifier sent so far.
bool settle(DBusNotifier &notifier) {
    bool done = false;
    notifier.requestPermission([&] { done = true; });
    return QTest::qWaitFor([&] { return done; });
}

} // namespace

class TestNotificationsEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void twoPollsRaiseExactlyTheExpectedNotifications() {
        DBusSandbox bus;
        QString error;
        QVERIFY2(bus.start(&error), qPrintable(error));
        QVERIFY2(bus.startNotificationServer(QStringLiteral("actions body"), &error),
                 qPrintable(error));

        QTemporaryDir dir;
        LoopbackServer server;
        FakeClock clock;
        SharedTick tick(clock);
        const qint64 now = clock.now().toSecsSinceEpoch();
        server.enqueueReply(QStringLiteral("user/"),
                            LoopbackReply::json(reply(140, 3600, now + 300, 300)));
        server.enqueueReply(QStringLiteral("user/"),
                            LoopbackReply::json(reply(150, 0, now + 300, 0)));
        server.setReply(QStringLiteral("faction/"), LoopbackReply::json(R"({"name":"F","ID":1})"));

        SettingsStore settings(dir.filePath(QStringLiteral("quillmere.conf")));
        MemoryCredentialStore keyring;
        keyring.entries.insert(QStringLiteral("apiKey"), QStringLiteral("TESTKEY0123456789"));
        ApiKeyStore apiKeys(keyring, settings);
        apiKeys.load();
        QtNetworkSession network;
        CapturingUrlOpener opener;
        QStringList soundEvents;
        QStringList lines;
        DBusNotifier notifier(
            bus.connection(), opener, clock,
            TornSite(QUrl(QStringLiteral("https://game.invalid/"))),
            dir.filePath(QStringLiteral("state")),
            [&](const QString &id) { soundEvents.append(id); },
            [&](const QString &line) { lines.append(line); });
        RecordingSoundPlayer sound;
        StubLoginItem loginItem;
        AppConfig config;
        config.apiBase = server.baseUrl();
        config.gameSiteBase = QUrl(QStringLiteral("https://game.invalid/"));
        const AppServices services{network,  clock, tick,   settings,  apiKeys,
                                   notifier, sound, opener, loginItem, config};
        AppParts parts(services);
        AppState state(services, parts);
        QSignalSpy finished(&state, &AppState::refreshFinished);

        state.fetchData();
        QVERIFY(finished.wait(5000));
        // The first reply only schedules the landing alert.
        QVERIFY(isPending(notifier, QStringLiteral("travel_1min_alert")));
        // A round trip through the server: whatever the notifier sent before has arrived.
        QVERIFY(settle(notifier));
        QVERIFY(bus.methodCalls(QStringLiteral("Notify")).isEmpty());

        clock.advance(300);
        state.fetchData();
        QVERIFY(finished.wait(5000));
        QTRY_COMPARE(bus.methodCalls(QStringLiteral("Notify")).size(), 3);
        QVERIFY(settle(notifier));
        const auto calls = bus.methodCalls(QStringLiteral("Notify"));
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
        QCOMPARE(soundEvents.size(), 3);
        QCOMPARE(sound.played.size(), 1);
        QVERIFY(sound.played.first() == NotificationSound::defaultSound);
        // Landing withdrew the pending alert.
        QVERIFY(!isPending(notifier, QStringLiteral("travel_1min_alert")));
        QVERIFY(lines.contains(QStringLiteral("Cancelled travel notifications")));
    }
};

QTEST_GUILESS_MAIN(TestNotificationsEndToEnd)
#include "tst_notifications_e2e.moc"
