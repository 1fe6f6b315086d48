#include "core/util/outattext.h"

#include <QTest>
#include <QTimeZone>

using namespace quillmere;

namespace {

// 2026-03-02 (a Monday) 10:00 UTC, noon on the test's clock two hours east of UTC.
const QDateTime now(QDate(2026, 3, 2), QTime(10, 0), QTimeZone::utc());

qint64 at(int days, int hour, int minute) {
    // A local wall-clock moment, `days` after now's local day.
    return QDateTime(QDate(2026, 3, 2).addDays(days), QTime(hour, minute), QTimeZone::utc())
               .toSecsSinceEpoch() -
           2 * 3600;
}

} // namespace

class TestOutAtText final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The release time is local time: a fixed zone makes it the same wherever the test runs.
    void initTestCase() { qputenv("TZ", "XST-2"); }
    void text_data();
    void text();
};

void TestOutAtText::text_data() {
    QTest::addColumn<qint64>("until");
    QTest::addColumn<QString>("expected");
    QTest::newRow("later today, local time") << at(0, 14, 5) << QStringLiteral("Out at 14:05");
    QTest::newRow("just before local midnight") << at(0, 23, 59) << QStringLiteral("Out at 23:59");
    // 23:00 UTC is still today in UTC, but already tomorrow two hours east.
    QTest::newRow("the local day counts")
        << QDateTime(QDate(2026, 3, 2), QTime(23, 0), QTimeZone::utc()).toSecsSinceEpoch()
        << QStringLiteral("Out at Tue 01:00");
    QTest::newRow("tomorrow names the day") << at(1, 0, 30) << QStringLiteral("Out at Tue 00:30");
    QTest::newRow("six days on") << at(6, 9, 0) << QStringLiteral("Out at Sun 09:00");
    QTest::newRow("a week on gives the date")
        << at(7, 9, 0) << QStringLiteral("Out at 09/03/2026 09:00");
    QTest::newRow("no release time") << qint64(0) << QString();
}

void TestOutAtText::text() {
    QFETCH(qint64, until);
    QFETCH(QString, expected);
    QCOMPARE(outAtText(until, now, QLocale(QLocale::English, QLocale::UnitedKingdom)), expected);
}

QTEST_GUILESS_MAIN(TestOutAtText)
#include "tst_outattext.moc"
