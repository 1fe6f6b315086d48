#include "core/model/accountdetails.h"
#include "core/state/upcomingcountdown.h"
#include "support/userreply.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

using namespace quillmere;

namespace {

// 2023-11-14 22:13:20 UTC: the daily reset is 6400 s later.
const QDateTime fetched = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc());

qint64 afterFetch(qint64 seconds) {
    return fetched.toSecsSinceEpoch() + seconds;
}

// "kind|title|seconds after the fetch", soonest first.
QStringList describe(const QList<UpcomingCountdown> &countdowns) {
    QStringList lines;
    for (const UpcomingCountdown &c : countdowns)
        lines.append(QStringLiteral("%1|%2|%3").arg(c.kind, c.title).arg(fetched.secsTo(c.at)));
    return lines;
}

// Only the member under test: bars full, cooldowns over.
UserReply quiet() {
    UserReply reply = UserReply::combined();
    reply.set(QStringLiteral("cooldowns"), QJsonObject{{QStringLiteral("drug"), 0},
                                                       {QStringLiteral("medical"), 0},
                                                       {QStringLiteral("booster"), 0}});
    for (const char *bar : {"energy", "nerve", "happy", "life"})
        reply.set(QLatin1String(bar), QJsonObject{{QStringLiteral("current"), 100},
                                                  {QStringLiteral("maximum"), 100},
                                                  {QStringLiteral("fulltime"), 0}});
    return reply;
}

UserReply quietFlight(const QString &destination, qint64 secondsLeft) {
    return quiet().flying(destination, fetched, secondsLeft, 1560);
}

UserReply quietStay(const QString &state, qint64 secondsLeft) {
    return quiet().status(state, afterFetch(secondsLeft));
}

const QString reset = QStringLiteral("dailyReset|Daily Reset|6400");

} // namespace

class TestUpcomingCountdown final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The captured reply: three bars filling, three cooldowns, a bank term, the reset between.
    void capturedReplySoonestFirst() {
        const QJsonObject object = UserReply::combined().object();
        const AccountDetails details = extractAccountDetails(object);
        QVERIFY(details.money && details.money->cityBank);
        const QList<UpcomingCountdown> list =
            upcomingCountdowns(decodeTornResponse(object), details.money, fetched, fetched);
        QCOMPARE(describe(list), (QStringList{
                                     QStringLiteral("nerveFull|Nerve Full|2663"),
                                     QStringLiteral("energyFull|Energy Full|2963"),
                                     reset,
                                     QStringLiteral("medicalCooldown|Medical Cooldown Ends|7592"),
                                     QStringLiteral("happyFull|Happy Full|8663"),
                                     QStringLiteral("boosterCooldown|Booster Cooldown Ends|11543"),
                                     QStringLiteral("drugCooldown|Drug Cooldown Ends|12120"),
                                     QStringLiteral("bankMaturity|Bank Investment Matures|6825984"),
                                 }));
        QCOMPARE(list.first().symbol, QStringLiteral("flame.fill"));
        QCOMPARE(list.last().symbol, QStringLiteral("building.columns.fill"));
    }

    void eachKind_data() {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("nothing running") << quiet().object() << QStringList{reset};
        QTest::newRow("flying") << quietFlight(QStringLiteral("Mexico"), 754).object()
                                << QStringList{QStringLiteral("landing|Landing in Mexico|754"),
                                               reset};
        QTest::newRow("abroad, not flying")
            << quietFlight(QStringLiteral("Japan"), 0).object() << QStringList{reset};
        QTest::newRow("hospital") << quietStay(QStringLiteral("Hospital"), 600).object()
                                  << QStringList{
                                         QStringLiteral("hospitalRelease|Out of Hospital|600"),
                                         reset};
        QTest::newRow("jail after the reset")
            << quietStay(QStringLiteral("Jail"), 7000).object()
            << QStringList{reset, QStringLiteral("jailRelease|Out of Jail|7000")};
        QTest::newRow("release already passed")
            << quietStay(QStringLiteral("Hospital"), -5).object() << QStringList{reset};
        QTest::newRow("okay with a stale until")
            << quietStay(QStringLiteral("Okay"), 600).object() << QStringList{reset};
        QTest::newRow("chain, seconds left")
            << quiet().chain(25, 100, 180).object()
            << QStringList{QStringLiteral("chainTimeout|Chain Times Out|180"), reset};
        QTest::newRow("chain, a Unix time")
            << quiet().chain(25, 100, afterFetch(240)).object()
            << QStringList{QStringLiteral("chainTimeout|Chain Times Out|240"), reset};
        QTest::newRow("no chain running")
            << quiet().chain(0, 100, 0).object() << QStringList{reset};
        QTest::newRow("one cooldown")
            << quiet()
                   .set(QStringLiteral("cooldowns"), QJsonObject{{QStringLiteral("drug"), 0},
                                                                 {QStringLiteral("medical"), 0},
                                                                 {QStringLiteral("booster"), 30}})
                   .object()
            << QStringList{QStringLiteral("boosterCooldown|Booster Cooldown Ends|30"), reset};
        // Full bars are not coming: they are there.
        QTest::newRow("full bar with a fulltime")
            << quiet()
                   .set(QStringLiteral("energy"), QJsonObject{{QStringLiteral("current"), 150},
                                                              {QStringLiteral("maximum"), 150},
                                                              {QStringLiteral("fulltime"), 90}})
                   .object()
            << QStringList{reset};
        QTest::newRow("same moment keeps a fixed order")
            << quietStay(QStringLiteral("Hospital"), 300)
                   .set(QStringLiteral("life"), QJsonObject{{QStringLiteral("current"), 10},
                                                            {QStringLiteral("maximum"), 100},
                                                            {QStringLiteral("fulltime"), 300}})
                   .object()
            << QStringList{QStringLiteral("hospitalRelease|Out of Hospital|300"),
                           QStringLiteral("lifeFull|Life Full|300"), reset};
    }
    void eachKind() {
        QFETCH(QJsonObject, reply);
        QFETCH(QStringList, expected);
        QCOMPARE(
            describe(upcomingCountdowns(decodeTornResponse(reply), std::nullopt, fetched, fetched)),
            expected);
    }

    // As time passes, what has come goes; the moments stay where they were.
    void passedMomentsDrop() {
        const QJsonObject object = UserReply::combined().object();
        const std::optional<TornResponse> data = decodeTornResponse(object);
        const auto at = [&](qint64 secondsAfterFetch) {
            return describe(upcomingCountdowns(data, std::nullopt, fetched,
                                               fetched.addSecs(secondsAfterFetch)));
        };
        QCOMPARE(at(2662).first(), QStringLiteral("nerveFull|Nerve Full|2663"));
        // At the very moment it is no longer ahead.
        QCOMPARE(at(2663).first(), QStringLiteral("energyFull|Energy Full|2963"));
        QCOMPARE(at(3000).first(), reset);
        // Past midnight the next reset is a day on, after every cooldown.
        const QStringList late = at(6400);
        QCOMPARE(late.first(), QStringLiteral("medicalCooldown|Medical Cooldown Ends|7592"));
        QCOMPARE(late.last(), QStringLiteral("dailyReset|Daily Reset|92800"));
        QCOMPARE(at(20000), QStringList{QStringLiteral("dailyReset|Daily Reset|92800")});
    }

    void withoutAReplyOnlyTheReset() {
        QCOMPARE(describe(upcomingCountdowns(std::nullopt, std::nullopt, QDateTime(), fetched)),
                 QStringList{reset});
        // Seconds left mean nothing without the moment they were counted from.
        MoneyData money;
        money.cityBank = CityBankInvestment{1000, 3600};
        QCOMPARE(
            describe(upcomingCountdowns(decodeTornResponse(quiet().chain(25, 100, 180).object()),
                                        money, QDateTime(), fetched)),
            QStringList{reset});
    }

    void dailyResetIsTheNextUtcMidnight_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("expected");
        const auto utc = [](int day, int h, int m, int s) {
            return QDateTime(QDate(2026, 12, day), QTime(h, m, s), QTimeZone::utc());
        };
        QTest::newRow("a second before") << utc(20, 23, 59, 59) << utc(21, 0, 0, 0);
        QTest::newRow("at midnight, the next one") << utc(21, 0, 0, 0) << utc(22, 0, 0, 0);
        QTest::newRow("midday") << utc(21, 12, 0, 0) << utc(22, 0, 0, 0);
        // Local time does not move it: 20:30 in New York on the 20th is 01:30 UTC on the 21st.
        QTest::newRow("given in another zone")
            << QDateTime(QDate(2026, 12, 20), QTime(20, 30), QTimeZone("America/New_York"))
            << utc(22, 0, 0, 0);
    }
    void dailyResetIsTheNextUtcMidnight() {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, expected);
        QCOMPARE(nextDailyReset(now), expected);
    }

    void jsonForm() {
        const QList<UpcomingCountdown> list = upcomingCountdowns(
            decodeTornResponse(quietFlight(QStringLiteral("Mexico"), 754).object()), std::nullopt,
            fetched, fetched.addSecs(4));
        const QJsonArray json = upcomingJson(list, fetched.addSecs(4));
        QCOMPARE(json.size(), 2);
        QCOMPARE(json.at(0).toObject(),
                 (QJsonObject{{QStringLiteral("kind"), QStringLiteral("landing")},
                              {QStringLiteral("title"), QStringLiteral("Landing in Mexico")},
                              {QStringLiteral("at"), QStringLiteral("2023-11-14T22:25:54Z")},
                              {QStringLiteral("secondsLeft"), 750}}));
        QCOMPARE(json.at(1)[QStringLiteral("at")].toString(),
                 QStringLiteral("2023-11-15T00:00:00Z"));
        QCOMPARE(json.at(1)[QStringLiteral("secondsLeft")].toInteger(), 6396);
    }

    void countdownText_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("over") << qint64(-3) << QStringLiteral("0:00");
        QTest::newRow("seconds") << qint64(9) << QStringLiteral("0:09");
        QTest::newRow("minutes") << qint64(245) << QStringLiteral("4:05");
        QTest::newRow("an hour") << qint64(3600) << QStringLiteral("1:00:00");
        QTest::newRow("under a day") << qint64(86399) << QStringLiteral("23:59:59");
        QTest::newRow("a day") << qint64(86400) << QStringLiteral("1d 0h");
        QTest::newRow("the bank term") << qint64(6825984) << QStringLiteral("79d 0h");
        QTest::newRow("days and hours")
            << qint64(3 * 86400 + 5 * 3600 + 59) << QStringLiteral("3d 5h");
    }
    void countdownText() {
        QFETCH(qint64, seconds);
        QFETCH(QString, expected);
        QCOMPARE(quillmere::countdownText(seconds), expected);
    }
};

QTEST_GUILESS_MAIN(TestUpcomingCountdown)
#include "tst_upcomingcountdown.moc"
