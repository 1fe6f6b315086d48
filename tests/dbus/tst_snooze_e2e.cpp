// A snoozed notification through the whole chain: polls of a loopback game API applied by the
// state object, the real D-Bus notifier, and the user's snooze on a recording notification server.
#include "platformsupport/notificationchain.h"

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

        NotificationChain chain;
        for (const Poll &poll : polls)
            chain.server.enqueueReply(QStringLiteral("user/"),
                                      LoopbackReply::json(reply(poll.energy, poll.drug)));
        QString error;
        QVERIFY2(chain.start(&error), qPrintable(error));
        DBusNotifier &notifier = *chain.notifier;

        QVERIFY(chain.poll());
        chain.clock.advance(60);
        QVERIFY(chain.poll());
        QTRY_COMPARE(notifier.delivered().entries().size(), 1);
        const DeliveredNotification shown = notifier.delivered().entries().constFirst();
        QCOMPARE(shown.title, title);

        // The player snoozes it.
        QVERIFY(chain.bus.emitServerSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                                           {shown.id, QStringLiteral("snooze")}));
        QTRY_COMPARE(notifier.scheduler().pending().size(), 1);

        chain.clock.advance(60);
        QVERIFY(chain.poll());
        chain.clock.advance(540);
        notifier.replanAlerts();
        if (comesBack) {
            QTRY_COMPARE(chain.notifyCalls().size(), 2);
            QCOMPARE(chain.notifyCalls().constLast().at(3).toString(), title);
        } else {
            QVERIFY(notifier.scheduler().pending().isEmpty());
            // Every answer the notifier waits for is in once this one is.
            QVERIFY(chain.settle());
            QCOMPARE(chain.notifyCalls().size(), 1);
        }
        QVERIFY(chain.opener.opened.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSnoozeEndToEnd)
#include "tst_snooze_e2e.moc"
