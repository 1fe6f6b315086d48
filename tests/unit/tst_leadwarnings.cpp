#include "core/services/notifier.h"
#include "core/state/leadwarnings.h"

#include <QTest>
#include <QTimeZone>

using namespace quillmere;

Q_DECLARE_METATYPE(quillmere::TornResponse)
Q_DECLARE_METATYPE(quillmere::LeadWarningSettings)

namespace {

const QDateTime received(QDate(2026, 3, 1), QTime(10, 0), QTimeZone::utc());

TornResponse cooldowns(qint64 drug, qint64 medical, qint64 booster) {
    TornResponse reply;
    reply.cooldowns = Cooldowns{drug, medical, booster};
    return reply;
}

TornResponse stay(const QString &state, qint64 secondsLeft) {
    TornResponse reply;
    Status status;
    status.state = state;
    status.until = received.toSecsSinceEpoch() + secondsLeft;
    reply.status = status;
    return reply;
}

LeadWarningSettings leads(int drug, int medical, int booster, int release) {
    return {drug, medical, booster, release};
}

// "identifier title @ minutes after the reply"
QStringList describe(const QList<TimedAlert> &alerts) {
    QStringList lines;
    for (const TimedAlert &alert : alerts)
        lines.append(QStringLiteral("%1 %2 @%3")
                         .arg(alert.identifier, alert.title)
                         .arg(double(received.secsTo(alert.at)) / 60));
    return lines;
}

} // namespace

class TestLeadWarnings final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plan_data();
    void plan();
    void kindsAndIdentifiers();
};

void TestLeadWarnings::plan_data() {
    QTest::addColumn<TornResponse>("reply");
    QTest::addColumn<LeadWarningSettings>("settings");
    QTest::addColumn<int>("secondsAfterReply");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("all off") << cooldowns(3600, 3600, 3600) << leads(0, 0, 0, 0) << 0
                             << QStringList{};
    QTest::newRow("each cooldown its own lead")
        << cooldowns(3600, 1800, 7200) << leads(5, 10, 15, 0) << 0
        << QStringList{QStringLiteral("lead_drug Drug Cooldown Ends in 5 min @55"),
                       QStringLiteral("lead_medical Medical Cooldown Ends in 10 min @20"),
                       QStringLiteral("lead_booster Booster Cooldown Ends in 15 min @105")};
    QTest::newRow("ready cooldown warns not")
        << cooldowns(0, 0, 0) << leads(1, 1, 1, 1) << 0 << QStringList{};
    QTest::newRow("ends sooner than the lead")
        << cooldowns(240, 0, 0) << leads(5, 0, 0, 0) << 0 << QStringList{};
    QTest::newRow("counted from the reply, moment passed")
        << cooldowns(600, 0, 0) << leads(5, 0, 0, 0) << 300 << QStringList{};
    QTest::newRow("counted from the reply, still ahead")
        << cooldowns(600, 0, 0) << leads(5, 0, 0, 0) << 299
        << QStringList{QStringLiteral("lead_drug Drug Cooldown Ends in 5 min @5")};
    QTest::newRow("hospital") << stay(QStringLiteral("Hospital"), 3600) << leads(0, 0, 0, 10) << 0
                              << QStringList{
                                     QStringLiteral("lead_release Out of Hospital in 10 min @50")};
    QTest::newRow("jail") << stay(QStringLiteral("Jail"), 120) << leads(0, 0, 0, 1) << 0
                          << QStringList{QStringLiteral("lead_release Out of Jail in 1 min @1")};
    QTest::newRow("travelling has no release")
        << stay(QStringLiteral("Traveling"), 3600) << leads(0, 0, 0, 10) << 0 << QStringList{};
    QTest::newRow("stay over") << stay(QStringLiteral("Hospital"), -60) << leads(0, 0, 0, 1) << 0
                               << QStringList{};
}

void TestLeadWarnings::plan() {
    QFETCH(TornResponse, reply);
    QFETCH(LeadWarningSettings, settings);
    QFETCH(int, secondsAfterReply);
    QFETCH(QStringList, expected);
    QCOMPARE(
        describe(planLeadWarnings(reply, settings, received, received.addSecs(secondsAfterReply))),
        expected);
}

void TestLeadWarnings::kindsAndIdentifiers() {
    const QList<TimedAlert> alerts =
        planLeadWarnings(cooldowns(3600, 0, 0), leads(5, 0, 0, 0), received, received);
    QCOMPARE(alerts.size(), 1);
    QVERIFY(alerts.first().type == NotificationType::cooldownEnding);
    QVERIFY(!isSnoozable(alerts.first().type));
    const QList<TimedAlert> release =
        planLeadWarnings(stay(QStringLiteral("Jail"), 3600), leads(0, 0, 0, 5), received, received);
    QVERIFY(release.first().type == NotificationType::releaseSoon);
    // Every identifier the plan may use is known up front, so a switched-off one is withdrawn.
    QCOMPARE(leadWarningIdentifiers(),
             (QStringList{QStringLiteral("lead_drug"), QStringLiteral("lead_medical"),
                          QStringLiteral("lead_booster"), QStringLiteral("lead_release")}));
}

QTEST_GUILESS_MAIN(TestLeadWarnings)
#include "tst_leadwarnings.moc"
