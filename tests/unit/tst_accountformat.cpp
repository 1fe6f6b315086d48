#include "core/util/accountformat.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

#include <limits>
#include <optional>

using namespace quillmere;

Q_DECLARE_METATYPE(quillmere::NamedColor)

namespace {

const QDateTime received(QDate(2024, 1, 1), QTime(12, 0), QTimeZone::utc());

} // namespace

class TestAccountFormat : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void money_data();
    void money();
    void moneyFollowsTheDefaultLocale();
    void number_data();
    void number();
    void stat_data();
    void stat();
    void statIgnoresTheLocale();
    void price_data();
    void price();
    void chainTime_data();
    void chainTime();
    void chainColour_data();
    void chainColour();
    void chainCountdown_data();
    void chainCountdown();
};

void TestAccountFormat::money_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("en_US zero") << "en_US" << qint64(0) << "$0";
    QTest::newRow("en_US million") << "en_US" << qint64(1'000'000) << "$1,000,000";
    QTest::newRow("en_US grouping") << "en_US" << qint64(1'234'567) << "$1,234,567";
    QTest::newRow("en_US small") << "en_US" << qint64(999) << "$999";
    // The symbol goes where the locale puts it, with its own grouping and spacing.
    QTest::newRow("de_DE grouping") << "de_DE" << qint64(1'234'567) << "1.234.567\u00A0$";
    QTest::newRow("de_DE zero") << "de_DE" << qint64(0) << "0\u00A0$";
    QTest::newRow("fr_FR grouping") << "fr_FR" << qint64(1'234'567) << "1\u202F234\u202F567\u00A0$";
    // No currency conventions: read as en_US, not "4421187$".
    QTest::newRow("C") << "C" << qint64(4'421'187) << "$4,421,187";
    QTest::newRow("POSIX") << "POSIX" << qint64(4'421'187) << "$4,421,187";
    // A sign, never bookkeeping parentheses.
    QTest::newRow("en_US negative") << "en_US" << qint64(-5'000) << "-$5,000";
    QTest::newRow("C negative") << "C" << qint64(-5'000) << "-$5,000";
    QTest::newRow("fr_FR negative") << "fr_FR" << qint64(-5'000) << "-5\u202F000\u00A0$";
    QTest::newRow("de_DE negative") << "de_DE" << qint64(-5'000) << "-5.000\u00A0$";
    QTest::newRow("en_US lowest") << "en_US" << std::numeric_limits<qint64>::min()
                                  << "-$9,223,372,036,854,775,808";
}

void TestAccountFormat::money() {
    QFETCH(QString, locale);
    QFETCH(qint64, value);
    QFETCH(QString, expected);
    QCOMPARE(formatMoney(value, QLocale(locale)), expected);
}

void TestAccountFormat::moneyFollowsTheDefaultLocale() {
    const QLocale saved;
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const QString german = formatMoney(2500);
    const QString number = formatNumber(2500);
    QLocale::setDefault(saved);
    QCOMPARE(german, QStringLiteral("2.500\u00A0$"));
    QCOMPARE(number, QStringLiteral("2.500"));
}

void TestAccountFormat::number_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("en_US zero") << "en_US" << qint64(0) << "0";
    QTest::newRow("en_US grouping") << "en_US" << qint64(1'234'567) << "1,234,567";
    QTest::newRow("en_US below grouping") << "en_US" << qint64(999) << "999";
    QTest::newRow("de_DE grouping") << "de_DE" << qint64(1'234'567) << "1.234.567";
    QTest::newRow("en_US negative") << "en_US" << qint64(-45'000) << "-45,000";
}

void TestAccountFormat::number() {
    QFETCH(QString, locale);
    QFETCH(qint64, value);
    QFETCH(QString, expected);
    QCOMPARE(formatNumber(value, QLocale(locale)), expected);
}

void TestAccountFormat::stat_data() {
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << qint64(999) << "999";
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("thousand") << qint64(1000) << "1.0K";
    QTest::newRow("thousands") << qint64(1500) << "1.5K";
    QTest::newRow("rounds up within K") << qint64(999'999) << "1000.0K";
    QTest::newRow("million") << qint64(1'000'000) << "1.0M";
    QTest::newRow("millions") << qint64(2'500'000) << "2.5M";
    QTest::newRow("billion") << qint64(1'000'000'000) << "1.0B";
    QTest::newRow("billions") << qint64(12'345'678'901) << "12.3B";
    QTest::newRow("negative stays plain") << qint64(-5000) << "-5000";
}

void TestAccountFormat::stat() {
    QFETCH(qint64, value);
    QFETCH(QString, expected);
    QCOMPARE(formatStat(value), expected);
}

void TestAccountFormat::statIgnoresTheLocale() {
    const QLocale saved;
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const QString stat = formatStat(1500);
    const QString price = formatPrice(1'250'000);
    QLocale::setDefault(saved);
    QCOMPARE(stat, QStringLiteral("1.5K"));
    QCOMPARE(price, QStringLiteral("$1.2M"));
}

void TestAccountFormat::price_data() {
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << qint64(999) << "$999";
    QTest::newRow("zero") << qint64(0) << "$0";
    QTest::newRow("thousand") << qint64(1000) << "$1K";
    QTest::newRow("below a half") << qint64(1499) << "$1K";
    QTest::newRow("half to even, down") << qint64(2500) << "$2K";
    QTest::newRow("half to even, up") << qint64(3500) << "$4K";
    QTest::newRow("above a half") << qint64(2501) << "$3K";
    QTest::newRow("rounds up within K") << qint64(999'999) << "$1000K";
    QTest::newRow("million") << qint64(1'000'000) << "$1.0M";
    QTest::newRow("million and a quarter") << qint64(1'250'000) << "$1.2M";
    QTest::newRow("three quarters up") << qint64(1'750'000) << "$1.8M";
    QTest::newRow("xanax") << qint64(850'000) << "$850K";
}

void TestAccountFormat::price() {
    QFETCH(qint64, value);
    QFETCH(QString, expected);
    QCOMPARE(formatPrice(value), expected);
}

void TestAccountFormat::chainTime_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << qint64(0) << "0:00";
    QTest::newRow("under a minute") << qint64(59) << "0:59";
    QTest::newRow("minutes") << qint64(125) << "2:05";
    QTest::newRow("an hour stays minutes") << qint64(3600) << "60:00";
}

void TestAccountFormat::chainTime() {
    QFETCH(qint64, seconds);
    QFETCH(QString, expected);
    QCOMPARE(formatChainTime(seconds), expected);
}

void TestAccountFormat::chainColour_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<NamedColor>("expected");
    QTest::newRow("0") << qint64(0) << NamedColor::red;
    QTest::newRow("59") << qint64(59) << NamedColor::red;
    QTest::newRow("60") << qint64(60) << NamedColor::orange;
    QTest::newRow("179") << qint64(179) << NamedColor::orange;
    QTest::newRow("180") << qint64(180) << NamedColor::green;
    QTest::newRow("300") << qint64(300) << NamedColor::green;
}

void TestAccountFormat::chainColour() {
    QFETCH(qint64, seconds);
    QFETCH(NamedColor, expected);
    QCOMPARE(chainColor(seconds), expected);
}

void TestAccountFormat::chainCountdown_data() {
    QTest::addColumn<qint64>("timeout");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("at the reply") << qint64(180) << qint64(0) << qint64(180);
    QTest::newRow("part of a second gone") << qint64(180) << qint64(999) << qint64(180);
    QTest::newRow("one second gone") << qint64(180) << qint64(1000) << qint64(179);
    QTest::newRow("two minutes gone") << qint64(180) << qint64(120'000) << qint64(60);
    QTest::newRow("ran out") << qint64(30) << qint64(45'000) << qint64(0);
    QTest::newRow("clock set back") << qint64(90) << qint64(-10'000) << qint64(90);
    // An absolute expiry time is counted against the clock itself.
    QTest::newRow("absolute time")
        << received.toSecsSinceEpoch() + 200 << qint64(20'000) << qint64(180);
    QTest::newRow("absolute time passed")
        << received.toSecsSinceEpoch() + 10 << qint64(20'000) << qint64(0);
}

void TestAccountFormat::chainCountdown() {
    QFETCH(qint64, timeout);
    QFETCH(qint64, elapsedMs);
    QFETCH(qint64, expected);
    FactionChain chain;
    chain.current = 12;
    chain.max = 25;
    chain.timeout = timeout;
    QCOMPARE(chainSecondsLeft(chain, received, received.addMSecs(elapsedMs)), expected);
}

QTEST_GUILESS_MAIN(TestAccountFormat)
#include "tst_accountformat.moc"
