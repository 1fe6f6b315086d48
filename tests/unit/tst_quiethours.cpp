#include "core/model/quiethours.h"

#include <QTest>

using namespace quillmere;

Q_DECLARE_METATYPE(quillmere::QuietHours)

namespace {

const QTimeZone berlin("Europe/Berlin");

QDateTime utc(int month, int day, int hour, int minute = 0) {
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), QTimeZone::utc());
}

// One title per letter.
QStringList letters(const char *text) {
    QStringList titles;
    for (const char *c = text; *c; ++c)
        titles.append(QString(QLatin1Char(*c)));
    return titles;
}

QuietHours range(int startHour, int startMinute, int endHour, int endMinute) {
    return {true, QTime(startHour, startMinute), QTime(endHour, endMinute)};
}

} // namespace

class TestQuietHours final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(berlin.isValid()); }
    void quiet_data();
    void quiet();
    void endAfter_data();
    void endAfter();
    void summary_data();
    void summary();
};

void TestQuietHours::quiet_data() {
    QTest::addColumn<QuietHours>("hours");
    QTest::addColumn<QTimeZone>("zone");
    QTest::addColumn<QDateTime>("instant");
    QTest::addColumn<bool>("quiet");
    const QTimeZone utcZone = QTimeZone::utc();
    const QuietHours night = range(23, 0, 7, 0);
    QTest::newRow("off") << QuietHours{false, QTime(23, 0), QTime(7, 0)} << utcZone << utc(1, 10, 2)
                         << false;
    QTest::newRow("night: before") << night << utcZone << utc(1, 10, 22, 59) << false;
    QTest::newRow("night: at its start") << night << utcZone << utc(1, 10, 23) << true;
    QTest::newRow("night: past midnight") << night << utcZone << utc(1, 11, 3) << true;
    QTest::newRow("night: a minute before its end")
        << night << utcZone << utc(1, 11, 6, 59) << true;
    QTest::newRow("night: at its end") << night << utcZone << utc(1, 11, 7) << false;
    QTest::newRow("night: midday") << night << utcZone << utc(1, 11, 12) << false;
    const QuietHours afternoon = range(13, 0, 15, 0);
    QTest::newRow("same day: before") << afternoon << utcZone << utc(1, 10, 12, 59) << false;
    QTest::newRow("same day: inside") << afternoon << utcZone << utc(1, 10, 14, 59) << true;
    QTest::newRow("same day: at its end") << afternoon << utcZone << utc(1, 10, 15) << false;
    QTest::newRow("same day: night") << afternoon << utcZone << utc(1, 10, 23) << false;
    QTest::newRow("equal start and end is empty")
        << range(8, 0, 8, 0) << utcZone << utc(1, 10, 8) << false;
    QTest::newRow("equal start and end, later")
        << range(8, 0, 8, 0) << utcZone << utc(1, 10, 20) << false;
    // Read in the zone: 23:30 in Berlin in winter is 22:30 UTC.
    QTest::newRow("local time, not UTC") << night << berlin << utc(1, 10, 22, 30) << true;
    QTest::newRow("local time, not UTC: morning") << night << berlin << utc(1, 11, 6, 30) << false;
    // 29 March 2026: Berlin's clocks go from 02:00 to 03:00 (01:00 UTC).
    const QuietHours startSkipped = range(2, 30, 7, 0);
    QTest::newRow("skipped start: before the jump")
        << startSkipped << berlin << utc(3, 29, 0, 59) << false;
    QTest::newRow("skipped start: after the jump")
        << startSkipped << berlin << utc(3, 29, 1, 0) << true;
    const QuietHours endSkipped = range(23, 0, 2, 30);
    QTest::newRow("skipped end: before the jump")
        << endSkipped << berlin << utc(3, 29, 0, 59) << true;
    QTest::newRow("skipped end: after the jump")
        << endSkipped << berlin << utc(3, 29, 1, 5) << false;
    // 25 October 2026: Berlin's clocks go from 03:00 back to 02:00 (01:00 UTC).
    const QuietHours endRepeated = range(23, 0, 2, 30);
    QTest::newRow("repeated end: first pass before it")
        << endRepeated << berlin << utc(10, 25, 0, 15) << true;
    QTest::newRow("repeated end: first pass after it")
        << endRepeated << berlin << utc(10, 25, 0, 45) << false;
    QTest::newRow("repeated end: second pass stays over")
        << endRepeated << berlin << utc(10, 25, 1, 15) << false;
    const QuietHours startRepeated = range(2, 30, 6, 0);
    QTest::newRow("repeated start: second pass stays quiet")
        << startRepeated << berlin << utc(10, 25, 1, 15) << true;
}

void TestQuietHours::quiet() {
    QFETCH(QuietHours, hours);
    QFETCH(QTimeZone, zone);
    QFETCH(QDateTime, instant);
    QFETCH(bool, quiet);
    QCOMPARE(isQuietAt(hours, instant, zone), quiet);
}

void TestQuietHours::endAfter_data() {
    QTest::addColumn<QuietHours>("hours");
    QTest::addColumn<QTimeZone>("zone");
    QTest::addColumn<QDateTime>("instant");
    QTest::addColumn<QDateTime>("end");
    const QTimeZone utcZone = QTimeZone::utc();
    const QuietHours night = range(23, 0, 7, 0);
    QTest::newRow("before midnight") << night << utcZone << utc(1, 10, 23, 30) << utc(1, 11, 7);
    QTest::newRow("after midnight") << night << utcZone << utc(1, 11, 3) << utc(1, 11, 7);
    QTest::newRow("at its end: the next day's")
        << night << utcZone << utc(1, 11, 7) << utc(1, 12, 7);
    QTest::newRow("local end") << night << berlin << utc(1, 10, 23) << utc(1, 11, 6);
    QTest::newRow("off") << QuietHours{false, QTime(23, 0), QTime(7, 0)} << utcZone
                         << utc(1, 10, 23, 30) << QDateTime();
    QTest::newRow("empty") << range(7, 0, 7, 0) << utcZone << utc(1, 10, 23, 30) << QDateTime();
    // Ends when the clocks jump over 02:30.
    QTest::newRow("skipped end") << range(23, 0, 2, 30) << berlin << utc(3, 28, 22, 30)
                                 << utc(3, 29, 1);
    // Ends at the first 02:30, which is 00:30 UTC.
    QTest::newRow("repeated end") << range(23, 0, 2, 30) << berlin << utc(10, 24, 21, 30)
                                  << utc(10, 25, 0, 30);
    // A summer evening ends at the winter morning's time after the clocks went back.
    QTest::newRow("across the change") << night << berlin << utc(10, 24, 21, 30) << utc(10, 25, 6);
}

void TestQuietHours::endAfter() {
    QFETCH(QuietHours, hours);
    QFETCH(QTimeZone, zone);
    QFETCH(QDateTime, instant);
    QFETCH(QDateTime, end);
    const QDateTime got = quietHoursEndAfter(hours, instant, zone);
    QCOMPARE(got, end);
    if (end.isValid())
        QVERIFY(!isQuietAt(hours, got, zone));
}

void TestQuietHours::summary_data() {
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("body");
    QTest::newRow("one") << QStringList{QStringLiteral("Landed!")} << QStringLiteral("Landed!");
    QTest::newRow("in the order held")
        << QStringList{QStringLiteral("Energy 100%"), QStringLiteral("Landed in Japan")}
        << QStringLiteral("Energy 100%, Landed in Japan");
    QTest::newRow("each once") << letters("ABAB") << QStringLiteral("A, B");
    QTest::newRow("at the limit") << letters("ABCDE") << QStringLiteral("A, B, C, D, E");
    QTest::newRow("past the limit")
        << letters("ABCDEFEG") << QStringLiteral("A, B, C, D, E, … (7 in all)");
}

void TestQuietHours::summary() {
    QFETCH(QStringList, titles);
    QFETCH(QString, body);
    QCOMPARE(quietHoursSummaryBody(titles), body);
}

QTEST_GUILESS_MAIN(TestQuietHours)
#include "tst_quiethours.moc"
