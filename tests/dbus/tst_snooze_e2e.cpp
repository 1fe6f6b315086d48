// A snoozed notification through the whole chain: polls of a loopback game API applied by the
// state object, the real D-Bus notifier, and the user's snooze on a recording notification server.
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

QByteArray reply(int energy, int drug) {
    return QStringLiteral(R"({"name":"Sleeper","player_id":7,
        "energy":{"current":%1,"maximum":150},"nerve":{"current":10,"maximum":50},
        "happy":{"current":10,"maximum":5000},"life":{"current":100,"maximum":100},
        "cooldowns":{"drug":%2,"medical":0,"booster":0},
        "status":{"state":"Okay","description":"Okay"}})")
        .arg(energy)
        .arg(drug)
        .toUtf8();
}

struct Poll {
    int energy;
    int drug;
};

} // namespace

Q_DECLARE_METATYPE(QList<Poll>)

class TestSnoozeEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void snoozedNotificationReturnsOnlyWhileItHolds_data() {
        QTest::addColumn<QList<Poll>>("polls");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("comesBack");
        const QString energy = QStringLiteral("Energy 100%! ⚡️");
        const QString drug = QStringLiteral("Drug Ready! 💊");
        QTest::newRow("energy still full")
            << QList<Poll>{{140, 0}, {150, 0}, {150, 0}} << energy << true;
        QTest::newRow("energy used") << QList<Poll>{{140, 0}, {150, 0}, {30, 0}} << energy << false;
        QTest::newRow("drug still ready")
            << QList<Poll>{{10, 3600}, {10, 0}, {10, 0}} << drug << true;
        QTest::newRow("drug taken again")
            << QList<Poll>{{10, 3600}, {10, 0}, {10, 21600}} << drug << false;
    }

    void snoozedNotificationReturnsOnlyWhileItHolds() {
        QFETCH(QList<Poll>, polls);
        QFETCH(QString, title);
        QFETCH(bool, comesBack);

        DBusSandbox bus;
        QString error;
        QVERIFY2(bus.start(&error), qPrintable(error));
        QVERIFY2(bus.startNotificationServer(QStringLiteral("actions body"), &error),
                 qPrintable(error));

        QTemporaryDir dir;
        LoopbackServer server;
        for (const Poll &poll : polls)
            server.enqueueReply(QStringLiteral("user/"),
                                LoopbackReply::json(reply(poll.energy, poll.drug)));
        server.setReply(QStringLiteral("faction/"), LoopbackReply::json(R"({"name":"F","ID":1})"));

        FakeClock clock;
        SettingsStore settings(dir.filePath(QStringLiteral("quillmere.conf")));
        MemoryCredentialStore keyring;
        keyring.entries.insert(QStringLiteral("apiKey"), QStringLiteral("TESTKEY0123456789"));
        ApiKeyStore apiKeys(keyring, settings);
        apiKeys.load();
        QtNetworkSession network;
        CapturingUrlOpener opener;
        DBusNotifier notifier(bus.connection(), opener, clock,
                              TornSite(QUrl(QStringLiteral("https://game.invalid/"))),
                              dir.filePath(QStringLiteral("state")), {}, [](const QString &) {});
        RecordingSoundPlayer sound;
        StubLoginItem loginItem;
        AppConfig config;
        config.apiBase = server.baseUrl();
        config.gameSiteBase = QUrl(QStringLiteral("https://game.invalid/"));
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

        QVERIFY(poll());
        clock.advance(60);
        QVERIFY(poll());
        QTRY_COMPARE(notifier.delivered().entries().size(), 1);
        const DeliveredNotification shown = notifier.delivered().entries().constFirst();
        QCOMPARE(shown.title, title);

        // The player snoozes it.
        QVERIFY(bus.emitServerSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                                     {shown.id, QStringLiteral("snooze")}));
        QTRY_COMPARE(notifier.scheduler().pending().size(), 1);

        clock.advance(60);
        QVERIFY(poll());
        clock.advance(540);
        notifier.replanAlerts();
        if (comesBack) {
            QTRY_COMPARE(bus.methodCalls(QStringLiteral("Notify")).size(), 2);
            QCOMPARE(bus.methodCalls(QStringLiteral("Notify")).constLast().at(3).toString(), title);
        } else {
            QVERIFY(notifier.scheduler().pending().isEmpty());
            // Every answer the notifier waits for is in once this one is.
            bool done = false;
            notifier.requestPermission([&] { done = true; });
            QTRY_VERIFY(done);
            QCOMPARE(bus.methodCalls(QStringLiteral("Notify")).size(), 1);
        }
        QVERIFY(opener.opened.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSnoozeEndToEnd)
#include "tst_snooze_e2e.moc"
