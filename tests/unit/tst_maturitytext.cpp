#include "core/util/maturitytext.h"

#include <QTest>
#include <QTimeZone>

using namespace quillmere;

class TestMaturityText final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qputenv("TZ", "XST-2"); }
    void maturesIn_data();
    void maturesIn();
    void dateIsLocal();
};

void TestMaturityText::maturesIn_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    const qint64 minute = 60;
    const qint64 hour = 60 * minute;
    const qint64 day = 24 * hour;
    QTest::newRow("days and hours") << 12 * day + 4 * hour << QStringLiteral("Matures in 12d 4h");
    QTest::newRow("the fixture's term")
        << qint64(7'073'405) << QStringLiteral("Matures in 81d 20h");
    QTest::newRow("exactly a day") << day << QStringLiteral("Matures in 1d 0h");
    QTest::newRow("hours and minutes")
        << 4 * hour + 12 * minute << QStringLiteral("Matures in 4h 12m");
    QTest::newRow("minutes") << 12 * minute << QStringLiteral("Matures in 12m");
    QTest::newRow("a part minute counts") << qint64(1) << QStringLiteral("Matures in 1m");
    QTest::newRow("just under a day rounds up") << day - 1 << QStringLiteral("Matures in 1d 0h");
    QTest::newRow("over") << qint64(0) << QStringLiteral("Matured");
    QTest::newRow("past") << qint64(-5) << QStringLiteral("Matured");
}

void TestMaturityText::maturesIn() {
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(maturesInText(seconds), text);
}

void TestMaturityText::dateIsLocal() {
    const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    // 23:00 UTC on the 1st is already the 2nd two hours east.
    const QDateTime maturity(QDate(2026, 3, 1), QTime(23, 0), QTimeZone::utc());
    QCOMPARE(maturityDateText(maturity, uk), QStringLiteral("02/03/2026"));
    QCOMPARE(maturityDateText(QDateTime(), uk), QString());
}

QTEST_GUILESS_MAIN(TestMaturityText)
#include "tst_maturitytext.moc"
