#include "core/model/chainbonus.h"

#include <QTest>

using namespace quillmere;

class TestChainBonus final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nextBonus_data();
    void nextBonus();
};

void TestChainBonus::nextBonus_data() {
    QTest::addColumn<qint64>("current");
    QTest::addColumn<QString>("text");
    QTest::newRow("no hits yet") << qint64(0) << QStringLiteral("Next bonus: 10 (10 to go)");
    QTest::newRow("on a bonus, the next one")
        << qint64(10) << QStringLiteral("Next bonus: 25 (15 to go)");
    QTest::newRow("one short") << qint64(24) << QStringLiteral("Next bonus: 25 (1 to go)");
    QTest::newRow("grouped digits")
        << qint64(2'400) << QStringLiteral("Next bonus: 2,500 (100 to go)");
    QTest::newRow("the last bonus")
        << qint64(99'999) << QStringLiteral("Next bonus: 100,000 (1 to go)");
    QTest::newRow("nothing after the last") << qint64(100'000) << QString();
    QTest::newRow("far beyond") << qint64(250'000) << QString();
}

void TestChainBonus::nextBonus() {
    QFETCH(qint64, current);
    QFETCH(QString, text);
    QCOMPARE(nextChainBonusText(current, QLocale(QLocale::English, QLocale::UnitedKingdom)), text);
}

QTEST_GUILESS_MAIN(TestChainBonus)
#include "tst_chainbonus.moc"
