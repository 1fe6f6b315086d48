#include "core/history/historyreport.h"
#include "core/history/historyrules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

#include <limits>

using namespace quillmere;
using namespace quillmere::history;

Q_DECLARE_METATYPE(std::optional<QDateTime>)

namespace {

QDateTime at(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), QTimeZone::utc());
}

HistoryRow rowAt(const QDateTime &time, qint64 total, qint64 cash = 0, qint64 vault = 0) {
    HistoryRow row;
    row.time = time;
    row.total = total;
    row.cash = cash;
    row.vault = vault;
    return row;
}

Trend trendOver(qint64 from, qint64 to, int days) {
    return *trendOf({{QDate(2026, 3, 1), from}, {QDate(2026, 3, 1).addDays(days), to}});
}

} // namespace

class TestHistoryRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowDue_data();
    void rowDue();
    void rowFromReplyNeedsEveryPart();
    void keepsFourHundredDays();
    void dailyPointsTakeEachDaysLastRow();
    void trendNeedsTwoDays();
    void compact_data();
    void compact();
    void summary_data();
    void summary();
    void description_data();
    void description();
    void csvHasAHeaderAndOneLinePerRow();
    void jsonMembersMatchTheCsvColumns();
    void tableSaysWhenEmpty();
};

void TestHistoryRules::rowDue_data() {
    QTest::addColumn<std::optional<QDateTime>>("last");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("due");
    QTest::newRow("no row yet") << std::optional<QDateTime>() << at(1, 10) << true;
    QTest::newRow("same hour") << std::optional(at(1, 10, 5)) << at(1, 10, 59) << false;
    QTest::newRow("next hour, minutes later")
        << std::optional(at(1, 10, 59)) << at(1, 11, 1) << true;
    QTest::newRow("next day, same hour") << std::optional(at(1, 10)) << at(2, 10) << true;
    // A clock set back still records, rather than waiting hours to pass the old row.
    QTest::newRow("clock set back") << std::optional(at(2, 10)) << at(1, 9) << true;
    QTest::newRow("before 1970, same hour")
        << std::optional(QDateTime::fromSecsSinceEpoch(-3500, QTimeZone::utc()))
        << QDateTime::fromSecsSinceEpoch(-100, QTimeZone::utc()) << false;
    QTest::newRow("either side of 1970")
        << std::optional(QDateTime::fromSecsSinceEpoch(-100, QTimeZone::utc()))
        << QDateTime::fromSecsSinceEpoch(100, QTimeZone::utc()) << true;
}

void TestHistoryRules::rowDue() {
    QFETCH(std::optional<QDateTime>, last);
    QFETCH(QDateTime, now);
    QFETCH(bool, due);
    QCOMPARE(history::rowDue(last, now), due);
}

void TestHistoryRules::rowFromReplyNeedsEveryPart() {
    TornResponse reply;
    reply.energy = Bar{50, 150, {}, {}, {}, {}};
    reply.nerve = Bar{10, 60, {}, {}, {}, {}};
    reply.happy = Bar{4000, 5025, {}, {}, {}, {}};
    reply.life = Bar{7000, 7500, {}, {}, {}, {}};
    const MoneyData money{1000, 2000, 30, 0, 0};
    const BattleStats stats(1, 2, 3, 4);
    const QDateTime now = at(1, 10).addMSecs(750);

    const auto row = historyRowFrom(reply, money, stats, now);
    QVERIFY(row);
    QCOMPARE(row->time, at(1, 10));
    QCOMPARE(row->total, 10);
    QCOMPARE(row->cashAndVault(), 3000);
    QCOMPARE(row->points, 30);
    QCOMPARE(row->energyMaximum, 150);
    QCOMPARE(row->nerveMaximum, 60);
    QCOMPARE(row->happyMaximum, 5025);
    QCOMPARE(row->lifeMaximum, 7500);

    QVERIFY(!historyRowFrom(reply, std::nullopt, stats, now));
    QVERIFY(!historyRowFrom(reply, money, std::nullopt, now));
    TornResponse withoutLife = reply;
    withoutLife.life.reset();
    QVERIFY(!historyRowFrom(withoutLife, money, stats, now));
}

void TestHistoryRules::keepsFourHundredDays() {
    const QDateTime now = at(10, 12);
    QCOMPARE(keepSince(now).daysTo(now), 400);
    QCOMPARE(keepSince(now).time(), now.time());
}

void TestHistoryRules::dailyPointsTakeEachDaysLastRow() {
    // Out of order, two rows on the 2nd, and the cash plus vault as the measure.
    const QList<HistoryRow> rows{rowAt(at(2, 23), 0, 500, 500), rowAt(at(1, 8), 0, 100, 0),
                                 rowAt(at(2, 1), 0, 300, 0), rowAt(at(4, 0), 0, 0, 50)};
    const QList<PlotPoint> expected{
        {QDate(2026, 3, 1), 100}, {QDate(2026, 3, 2), 1000}, {QDate(2026, 3, 4), 50}};
    QCOMPARE(dailyPoints(rows, Measure::cashAndVault), expected);
    QCOMPARE(dailyPoints(rows, Measure::totalStats).size(), 3);
}

void TestHistoryRules::trendNeedsTwoDays() {
    QVERIFY(!trendOf({}));
    QVERIFY(!trendOf({{QDate(2026, 3, 1), 5}}));
    const auto trend = trendOf({{QDate(2026, 3, 1), 200}, {QDate(2026, 3, 3), 150}});
    QVERIFY(trend);
    QCOMPARE(trend->change, -50);
    QCOMPARE(trend->days, 2);
    QCOMPARE(*trend->percent, -25.0);
    QVERIFY(!trendOf({{QDate(2026, 3, 1), 0}, {QDate(2026, 3, 3), 150}})->percent);
}

void TestHistoryRules::compact_data() {
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("small") << qint64(999) << "999";
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("thousand") << qint64(1000) << "1K";
    QTest::newRow("three digits kept") << qint64(12'345) << "12.3K";
    QTest::newRow("trailing zero dropped") << qint64(1'200'000) << "1.2M";
    QTest::newRow("two decimals") << qint64(1'250'000) << "1.25M";
    QTest::newRow("hundreds") << qint64(123'456) << "123K";
    // 999,600 rounds up into the next unit rather than reading "1000K".
    QTest::newRow("rounds into the next unit") << qint64(999'600) << "1M";
    QTest::newRow("billions") << qint64(4'560'000'000) << "4.56B";
    QTest::newRow("negative") << qint64(-12'345) << "-12.3K";
    QTest::newRow("lowest") << std::numeric_limits<qint64>::min() << "-9223372T";
}

void TestHistoryRules::compact() {
    QFETCH(qint64, value);
    QFETCH(QString, expected);
    QCOMPARE(formatCompact(value), expected);
}

void TestHistoryRules::summary_data() {
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("expected");
    QTest::newRow("rise") << qint64(300'000) << qint64(312'300) << 30
                          << "+12.3K (+4.1%) in 30 days";
    QTest::newRow("fall") << qint64(2'000'000) << qint64(1'500'000) << 7
                          << "-500K (-25.0%) in 7 days";
    QTest::newRow("flat") << qint64(1000) << qint64(1000) << 1 << "+0 (0.0%) in 1 day";
    QTest::newRow("from nothing") << qint64(0) << qint64(5000) << 3 << "+5K in 3 days";
}

void TestHistoryRules::summary() {
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(int, days);
    QFETCH(QString, expected);
    QCOMPARE(trendSummary(trendOver(from, to, days)), expected);
}

void TestHistoryRules::description_data() {
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<QString>("expected");
    QTest::newRow("rose") << qint64(1'200'000) << qint64(1'250'000)
                          << "Total battle stats rose 4.2% over 30 days, from 1.2M to 1.25M";
    QTest::newRow("fell") << qint64(1'250'000) << qint64(1'200'000)
                          << "Total battle stats fell 4.0% over 30 days, from 1.25M to 1.2M";
    QTest::newRow("stayed") << qint64(5000) << qint64(5000)
                            << "Total battle stats stayed at 5K over 30 days";
    QTest::newRow("from nothing") << qint64(0) << qint64(5000)
                                  << "Total battle stats rose over 30 days, from 0 to 5K";
}

void TestHistoryRules::description() {
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(QString, expected);
    QCOMPARE(trendDescription(QStringLiteral("Total battle stats"), trendOver(from, to, 30)),
             expected);
}

void TestHistoryRules::csvHasAHeaderAndOneLinePerRow() {
    HistoryRow row = rowAt(at(1, 10), 10, 1000, 2000);
    row.strength = 1;
    row.lifeMaximum = 7500;
    const QByteArray csv = toCsv({row, rowAt(at(1, 11), 11)});
    const QList<QByteArray> lines = csv.split('\n');
    QCOMPARE(lines.size(), 4); // header, two rows, and the final newline
    QCOMPARE(lines[0], "time,strength,defense,speed,dexterity,total,cash,vault,points,energy_max,"
                       "nerve_max,happy_max,life_max");
    QCOMPARE(lines[1], "2026-03-01T10:00:00Z,1,0,0,0,10,1000,2000,0,0,0,0,7500");
    QVERIFY(lines[2].startsWith("2026-03-01T11:00:00Z,"));
    QCOMPARE(lines[3], "");
    QCOMPARE(toCsv({}), lines[0] + '\n');
}

void TestHistoryRules::jsonMembersMatchTheCsvColumns() {
    HistoryRow row = rowAt(at(1, 10), 10, 1000, 2000);
    row.nerveMaximum = 60;
    const QJsonArray array = QJsonDocument::fromJson(toJson({row})).array();
    QCOMPARE(array.size(), 1);
    const QJsonObject object = array.first().toObject();
    const QByteArray header = toCsv({}).trimmed();
    QCOMPARE(object.keys().size(), header.split(',').size());
    for (const QByteArray &column : header.split(','))
        QVERIFY2(object.contains(QLatin1String(column)), column.constData());
    QCOMPARE(object.value(QLatin1String("time")).toString(),
             QStringLiteral("2026-03-01T10:00:00Z"));
    QCOMPARE(object.value(QLatin1String("nerve_max")).toInteger(), 60);
    QCOMPARE(object.value(QLatin1String("vault")).toInteger(), 2000);
    QCOMPARE(QJsonDocument::fromJson(toJson({})).array().size(), 0);
}

void TestHistoryRules::tableSaysWhenEmpty() {
    QCOMPARE(toTable({}), "No history yet.\n");
    const QList<QByteArray> lines = toTable({rowAt(at(1, 10), 123456)}).split('\n');
    QVERIFY(lines[0].startsWith("time "));
    QVERIFY(lines[1].startsWith("2026-03-01T10:00:00Z "));
    // Numbers are right-aligned under their column names.
    QCOMPARE(lines[0].indexOf("total") + 5, lines[1].indexOf("123456") + 6);
}

QTEST_GUILESS_MAIN(TestHistoryRules)
#include "tst_historyrules.moc"
