#include "core/state/replyalertplan.h"
#include "core/state/timedalerts.h"
#include "support/recordingservices.h"

#include <QTest>
#include <QTimeZone>

using namespace quillmere;

Q_DECLARE_METATYPE(std::optional<quillmere::MoneyData>)

namespace {

const QDateTime received(QDate(2026, 3, 1), QTime(10, 0), QTimeZone::utc());

TimedAlert alert(const QString &identifier, const QDateTime &at,
                 const QString &body = QStringLiteral("body")) {
    return {identifier, QStringLiteral("Title"), body, NotificationType::bankInvestmentReady, at};
}

std::optional<MoneyData> invested(qint64 amount, qint64 timeLeft) {
    MoneyData money;
    money.cityBank = CityBankInvestment{amount, timeLeft};
    return money;
}

} // namespace

class TestTimedAlerts final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void bankInvestment_data();
    void bankInvestment();
    void firstPlanWithdrawsWhatIsNotWanted();
    void smallDriftKeepsTheScheduledAlert();
    void aMovedMomentOrNewTextIsScheduledAgain();
    void anAlertNoLongerWantedIsWithdrawnOnce();
};

void TestTimedAlerts::bankInvestment_data() {
    QTest::addColumn<std::optional<MoneyData>>("money");
    QTest::addColumn<int>("secondsAfterReply");
    QTest::addColumn<bool>("planned");
    QTest::addColumn<QString>("body");
    QTest::newRow("no money data") << std::optional<MoneyData>() << 0 << false << QString();
    QTest::newRow("nothing invested")
        << std::optional<MoneyData>(MoneyData{}) << 0 << false << QString();
    QTest::newRow("term running") << invested(2'398'000'000, 7'073'405) << 0 << true
                                  << QStringLiteral("$2,398,000,000");
    QTest::newRow("counted from the reply")
        << invested(1'000, 120) << 119 << true << QStringLiteral("$1,000");
    QTest::newRow("moment passed since the reply")
        << invested(1'000, 120) << 120 << false << QString();
    QTest::newRow("term over") << invested(1'000, 0) << 0 << false << QString();
}

void TestTimedAlerts::bankInvestment() {
    QFETCH(std::optional<MoneyData>, money);
    QFETCH(int, secondsAfterReply);
    QFETCH(bool, planned);
    QFETCH(QString, body);
    const auto plan = planBankInvestmentAlert(money, received, received.addSecs(secondsAfterReply));
    QCOMPARE(plan.has_value(), planned);
    if (!plan)
        return;
    QCOMPARE(plan->title, QStringLiteral("Bank Investment Ready"));
    QVERIFY(plan->type == NotificationType::bankInvestmentReady);
    QCOMPARE(plan->identifier, bankInvestmentIdentifier);
    QCOMPARE(plan->at, received.addSecs(money->cityBank->timeLeft));
    QCOMPARE(plan->body, body);
}

void TestTimedAlerts::firstPlanWithdrawsWhatIsNotWanted() {
    // A plan left pending before a restart goes when the first reply no longer wants it.
    RecordingNotifier notifier;
    TimedAlerts alerts(notifier);
    const QStringList ids{QStringLiteral("a"), QStringLiteral("b")};
    alerts.apply(ids, {alert(QStringLiteral("a"), received.addSecs(600))});
    QCOMPARE(notifier.pending.size(), 1);
    QCOMPARE(notifier.pending.first().identifier, QStringLiteral("a"));
    QCOMPARE(notifier.withdrawn, (QList<QStringList>{{QStringLiteral("b")}}));
    // Once known not to be pending, an unwanted identifier is not withdrawn again.
    alerts.apply(ids, {alert(QStringLiteral("a"), received.addSecs(600))});
    QCOMPARE(notifier.withdrawn.size(), 1);
}

void TestTimedAlerts::smallDriftKeepsTheScheduledAlert() {
    RecordingNotifier notifier;
    TimedAlerts alerts(notifier);
    const QStringList ids{QStringLiteral("a")};
    alerts.apply(ids, {alert(QStringLiteral("a"), received.addSecs(600))});
    alerts.apply(ids, {alert(QStringLiteral("a"), received.addSecs(600 + 25))});
    alerts.apply(ids, {alert(QStringLiteral("a"), received.addSecs(600 - 60))});
    QCOMPARE(notifier.schedules, 1);
    QCOMPARE(notifier.pending.first().at, received.addSecs(600));
}

void TestTimedAlerts::aMovedMomentOrNewTextIsScheduledAgain() {
    RecordingNotifier notifier;
    TimedAlerts alerts(notifier);
    const QStringList ids{QStringLiteral("a")};
    alerts.apply(ids, {alert(QStringLiteral("a"), received.addSecs(600))});
    alerts.apply(ids, {alert(QStringLiteral("a"), received.addSecs(661))});
    QCOMPARE(notifier.schedules, 2);
    QCOMPARE(notifier.pending.first().at, received.addSecs(661));
    alerts.apply(ids, {alert(QStringLiteral("a"), received.addSecs(661), QStringLiteral("$5"))});
    QCOMPARE(notifier.schedules, 3);
    QCOMPARE(notifier.pending.first().body, QStringLiteral("$5"));
    QCOMPARE(notifier.pending.size(), 1);
}

void TestTimedAlerts::anAlertNoLongerWantedIsWithdrawnOnce() {
    RecordingNotifier notifier;
    TimedAlerts alerts(notifier);
    const QStringList ids{QStringLiteral("a")};
    alerts.apply(ids, {alert(QStringLiteral("a"), received.addSecs(600))});
    alerts.apply(ids, {});
    alerts.apply(ids, {});
    QCOMPARE(notifier.withdrawn, (QList<QStringList>{{QStringLiteral("a")}}));
    QVERIFY(notifier.pending.isEmpty());
    QVERIFY(alerts.scheduled().isEmpty());
    // Wanted again: scheduled again.
    alerts.apply(ids, {alert(QStringLiteral("a"), received.addSecs(600))});
    QCOMPARE(notifier.pending.size(), 1);
}

QTEST_GUILESS_MAIN(TestTimedAlerts)
#include "tst_timedalerts.moc"
