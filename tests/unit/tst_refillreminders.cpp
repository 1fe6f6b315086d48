#include "core/services/notifier.h"
#include "core/state/refillreminders.h"
#include "core/state/timedalerts.h"
#include "platform/notify/alertscheduler.h"
#include "support/fakeclock.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace quillmere;

Q_DECLARE_METATYPE(quillmere::Refills)

namespace {

QDateTime utc(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), QTimeZone::utc());
}

// Scheduled alerts go into the real scheduler; what it fires is noted with the clock's time.
class SchedulerNotifier final : public Notifier {
public:
    SchedulerNotifier(AlertScheduler &scheduler, const Clock &clock)
        : m_scheduler(scheduler) {
        QObject::connect(&scheduler, &AlertScheduler::alertDue, &scheduler,
                         [this, &clock](const PendingAlert &alert) {
                             fired.append({alert.title, clock.now()});
                         });
    }
    void requestPermission(std::function<void()> done) override { done(); }
    void send(const QString &, const QString &, NotificationType) override {}
    void scheduleNotification(const QString &title, const QString &body, NotificationType type,
                              const QDateTime &at, const QString &identifier) override {
        QString error;
        QVERIFY2(m_scheduler.schedule({identifier, title, body, type, at}, &error),
                 qPrintable(error));
    }
    void cancelTravelNotifications(const QStringList &) override {}
    void withdrawNotifications(const QStringList &identifiers) override {
        QString error;
        QVERIFY2(m_scheduler.withdraw(identifiers, &error), qPrintable(error));
    }

    QList<std::pair<QString, QDateTime>> fired;

private:
    AlertScheduler &m_scheduler;
};

} // namespace

class TestRefillReminders final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reminderTime_data();
    void reminderTime();
    void plan_data();
    void plan();
    void firesOnceADayAcrossTheReset_data();
    void firesOnceADayAcrossTheReset();
};

void TestRefillReminders::reminderTime_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("morning") << utc(1, 8) << utc(1, 23);
    QTest::newRow("a minute before") << utc(1, 22, 59) << utc(1, 23);
    QTest::newRow("at the moment: the next day's") << utc(1, 23) << utc(2, 23);
    QTest::newRow("after it, before the reset") << utc(1, 23, 30) << utc(2, 23);
    QTest::newRow("just after the reset") << utc(2, 0) << utc(2, 23);
    // Counted in UTC whatever zone the instant is written in.
    QTest::newRow("written in another zone")
        << QDateTime(QDate(2026, 3, 2), QTime(1, 30), QTimeZone(3600)) << utc(2, 23);
}

void TestRefillReminders::reminderTime() {
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, expected);
    QCOMPARE(nextRefillReminderTime(now), expected);
}

void TestRefillReminders::plan_data() {
    QTest::addColumn<Refills>("refills");
    QTest::addColumn<bool>("energyOn");
    QTest::addColumn<bool>("nerveOn");
    QTest::addColumn<QStringList>("titles");
    const QStringList energy{QStringLiteral("Energy Refill Unused")};
    const QStringList nerve{QStringLiteral("Nerve Refill Unused")};
    QTest::newRow("both unused, both on")
        << Refills{false, false} << true << true << energy + nerve;
    QTest::newRow("both unused, switches off")
        << Refills{false, false} << false << false << QStringList();
    QTest::newRow("nerve has its own switch") << Refills{false, false} << false << true << nerve;
    QTest::newRow("used") << Refills{true, true} << true << true << QStringList();
    QTest::newRow("the real reply: energy used") << Refills{true, false} << true << true << nerve;
    QTest::newRow("unknown never reminds")
        << Refills{std::nullopt, std::nullopt} << true << true << QStringList();
}

void TestRefillReminders::plan() {
    QFETCH(Refills, refills);
    QFETCH(bool, energyOn);
    QFETCH(bool, nerveOn);
    QFETCH(QStringList, titles);
    const QList<TimedAlert> alerts = planRefillReminders(refills, {energyOn, nerveOn}, utc(1, 12));
    QStringList got;
    for (const TimedAlert &alert : alerts) {
        got.append(alert.title);
        QCOMPARE(alert.at, utc(1, 23));
        QVERIFY(refillReminderIdentifiers().contains(alert.identifier));
        QVERIFY(alert.type == (alert.title.startsWith(QLatin1String("Energy"))
                                   ? NotificationType::energyRefillUnused
                                   : NotificationType::nerveRefillUnused));
        QVERIFY(!alert.body.isEmpty());
    }
    QCOMPARE(got, titles);
}

// Polls every five minutes for two days through the real scheduler on the fake clock.
void TestRefillReminders::firesOnceADayAcrossTheReset_data() {
    QTest::addColumn<QDateTime>("start");
    // The refill reads used from this moment on; invalid for never.
    QTest::addColumn<QDateTime>("usedFrom");
    QTest::addColumn<bool>("switchOn");
    QTest::addColumn<QList<QDateTime>>("fired");
    QTest::newRow("unused both days")
        << utc(1, 22) << QDateTime() << true << QList<QDateTime>{utc(1, 23), utc(2, 23)};
    QTest::newRow("used on the second day")
        << utc(1, 22) << utc(2, 9) << true << QList<QDateTime>{utc(1, 23)};
    QTest::newRow("used before the first reminder: the next day's still comes")
        << utc(1, 22) << utc(1, 22, 30) << true << QList<QDateTime>{utc(2, 23)};
    QTest::newRow("switch off") << utc(1, 22) << QDateTime() << false << QList<QDateTime>{};
    // Started after the moment: no late reminder, the next day's comes.
    QTest::newRow("started at 23:30")
        << utc(1, 23, 30) << QDateTime() << true << QList<QDateTime>{utc(2, 23)};
}

void TestRefillReminders::firesOnceADayAcrossTheReset() {
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, usedFrom);
    QFETCH(bool, switchOn);
    QFETCH(QList<QDateTime>, fired);
    QTemporaryDir dir;
    FakeClock clock(start);
    AlertScheduler scheduler(clock, dir.filePath(QStringLiteral("pending.json")));
    SchedulerNotifier notifier(scheduler, clock);
    TimedAlerts alerts(notifier);
    const QDateTime end = utc(3, 0, 30);
    while (clock.now() < end) {
        scheduler.checkDue();
        // The game's used flag is the day's: it is false again after the reset.
        const bool used =
            usedFrom.isValid() && clock.now() >= usedFrom && clock.now().date() == usedFrom.date();
        alerts.apply(refillReminderIdentifiers(),
                     planRefillReminders({used, used}, {switchOn, false}, clock.now()));
        clock.advance(300);
    }
    QList<QDateTime> got;
    for (const auto &[title, at] : notifier.fired) {
        QCOMPARE(title, QStringLiteral("Energy Refill Unused"));
        got.append(at);
    }
    QCOMPARE(got, fired);
}

QTEST_GUILESS_MAIN(TestRefillReminders)
#include "tst_refillreminders.moc"
