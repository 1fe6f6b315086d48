#include "core/state/statusreport.h"
#include "support/userreply.h"

#include <QJsonArray>
#include <QTest>
#include <QTimeZone>

#include <limits>

using namespace quillmere;

namespace {

const QDateTime fetched = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc());

qint64 afterFetch(qint64 seconds) {
    return fetched.toSecsSinceEpoch() + seconds;
}

// The captured "okay at home" reply.
QJsonObject home() {
    return UserReply::combined().object();
}

QJsonObject flying(qint64 secondsLeftAtFetch) {
    return UserReply::combined()
        .flying(QStringLiteral("Mexico"), fetched, secondsLeftAtFetch, 1560)
        .object();
}

QJsonObject status(const QJsonObject &reply, qint64 secondsAfterFetch,
                   std::optional<QString> error = std::nullopt) {
    StatusInputs inputs{decodeTornResponse(reply), fetched, fetched, std::move(error), 4};
    return statusJson(inputs, fetched.addSecs(secondsAfterFetch));
}

} // namespace

class TestStatusReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondsCountFromTheReceiveInstant();
    void everyMemberIsPresent();
    void withoutDataMembersAreNull();
    void waybarClass_data();
    void waybarClass();
    void waybarTextAndPercentage();
    void nextCountdownEnd();
    void upcomingListsWhatComesNext();
    void extremeSecondsNeitherOverflowNorWrap_data();
    void extremeSecondsNeitherOverflowNorWrap();
    void announcementWaitsForTheNextChange_data();
    void announcementWaitsForTheNextChange();
};

void TestStatusReport::secondsCountFromTheReceiveInstant() {
    const QJsonObject first = status(flying(600), 10);
    const QJsonObject second = status(flying(600), 11);
    const auto travelLeft = [](const QJsonObject &s) {
        return s[QStringLiteral("travel")][QStringLiteral("secondsLeft")].toInteger();
    };
    QCOMPARE(travelLeft(first), 590);
    QCOMPARE(travelLeft(second), 589);
    // The captured cooldowns read 12120 / 7592 / 11543 at the fetch.
    QCOMPARE(second[QStringLiteral("cooldowns")][QStringLiteral("drug")].toInteger(), 12109);
    QCOMPARE(second[QStringLiteral("cooldowns")][QStringLiteral("medical")].toInteger(), 7581);
    // Energy 125/150 is full 2963 s after the fetch.
    QCOMPARE(
        second[QStringLiteral("bars")][QStringLiteral("energy")][QStringLiteral("fullInSeconds")]
            .toInteger(),
        2952);
    // Long after: nothing goes below zero.
    const QJsonObject late = status(flying(600), 20000);
    QCOMPARE(travelLeft(late), 0);
    QCOMPARE(late[QStringLiteral("cooldowns")][QStringLiteral("drug")].toInteger(), 0);
}

// The same moments as the other members, soonest first, counting down between calls.
void TestStatusReport::upcomingListsWhatComesNext() {
    const auto upcoming = [](const QJsonObject &s) {
        return s[QStringLiteral("upcoming")].toArray();
    };
    const QJsonObject first = status(flying(600), 10);
    const QJsonObject second = status(flying(600), 11);
    QCOMPARE(upcoming(first).at(0).toObject(),
             (QJsonObject{{QStringLiteral("kind"), QStringLiteral("landing")},
                          {QStringLiteral("title"), QStringLiteral("Landing in Mexico")},
                          {QStringLiteral("at"),
                           first[QStringLiteral("travel")][QStringLiteral("arrivesAt")].toString()},
                          {QStringLiteral("secondsLeft"), 590}}));
    QCOMPARE(upcoming(second).at(0)[QStringLiteral("secondsLeft")].toInteger(), 589);
    QStringList kinds;
    for (const QJsonValue &entry : upcoming(second))
        kinds.append(entry[QStringLiteral("kind")].toString());
    QCOMPARE(kinds,
             (QStringList{QStringLiteral("landing"), QStringLiteral("nerveFull"),
                          QStringLiteral("energyFull"), QStringLiteral("dailyReset"),
                          QStringLiteral("medicalCooldown"), QStringLiteral("happyFull"),
                          QStringLiteral("boosterCooldown"), QStringLiteral("drugCooldown")}));
    const QJsonObject drug = upcoming(second).at(7).toObject();
    QCOMPARE(drug[QStringLiteral("secondsLeft")].toInteger(),
             second[QStringLiteral("cooldowns")][QStringLiteral("drug")].toInteger());

    // The bank term comes with the money the state holds.
    MoneyData money;
    money.cityBank = CityBankInvestment{5'000'000, 90};
    StatusInputs inputs{decodeTornResponse(home()), fetched, fetched, std::nullopt, 4, money};
    const QJsonArray withBank = upcoming(statusJson(inputs, fetched.addSecs(30)));
    QCOMPARE(withBank.at(0)[QStringLiteral("kind")].toString(), QStringLiteral("bankMaturity"));
    QCOMPARE(withBank.at(0)[QStringLiteral("secondsLeft")].toInteger(), 60);
    // Without any reply only the daily reset is known.
    const QJsonArray bare = upcoming(statusJson(StatusInputs{}, fetched));
    QCOMPARE(bare.size(), 1);
    QCOMPARE(bare.at(0)[QStringLiteral("at")].toString(), QStringLiteral("2023-11-15T00:00:00Z"));
}

void TestStatusReport::everyMemberIsPresent() {
    const QJsonObject s = status(flying(600), 0);
    for (const char *member :
         {"name", "playerId", "bars", "cooldowns", "travel", "status", "chain", "unreadMessages",
          "lastUpdated", "error", "apiRequestsLastMinute", "upcoming"})
        QVERIFY2(s.contains(QLatin1String(member)), member);
    QCOMPARE(s[QStringLiteral("name")].toString(), QStringLiteral("microdust"));
    QCOMPARE(s[QStringLiteral("playerId")].toInteger(), 2587304);
    QCOMPARE(s[QStringLiteral("travel")][QStringLiteral("arrivesAt")].toString(),
             QStringLiteral("2023-11-14T22:23:20Z"));
    QCOMPARE(s[QStringLiteral("lastUpdated")].toString(), QStringLiteral("2023-11-14T22:13:20Z"));
    QVERIFY(s[QStringLiteral("error")].isNull());
    for (const char *bar : {"energy", "nerve", "happy", "life"}) {
        const QJsonObject b = s[QStringLiteral("bars")][QLatin1String(bar)].toObject();
        QVERIFY2(b.contains(QStringLiteral("current")) && b.contains(QStringLiteral("maximum")) &&
                     b.contains(QStringLiteral("fullInSeconds")),
                 bar);
    }
}

void TestStatusReport::withoutDataMembersAreNull() {
    const QJsonObject s = statusJson(
        StatusInputs{std::nullopt, {}, {}, QStringLiteral("API Key required"), {}}, fetched);
    QVERIFY(s[QStringLiteral("name")].isNull());
    QVERIFY(s[QStringLiteral("travel")].isNull());
    QVERIFY(s[QStringLiteral("bars")][QStringLiteral("energy")].isNull());
    QVERIFY(s[QStringLiteral("lastUpdated")].isNull());
    QVERIFY(s[QStringLiteral("cooldowns")].isNull());
    QVERIFY(s[QStringLiteral("unreadMessages")].isNull());
    QCOMPARE(s[QStringLiteral("error")].toString(), QStringLiteral("API Key required"));
    QVERIFY(!s.contains(QStringLiteral("apiRequestsLastMinute")));
    const QJsonObject bar = waybarJson(s);
    QCOMPARE(bar[QStringLiteral("class")].toArray(),
             (QJsonArray{QStringLiteral("okay"), QStringLiteral("error")}));
    QCOMPARE(bar[QStringLiteral("percentage")].toInt(), 0);
    QCOMPARE(statusSummary(s), QStringLiteral("Error: API Key required"));
}

void TestStatusReport::waybarClass_data() {
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("expected");
    const auto japan = [] { return UserReply::combined().abroad(QStringLiteral("Japan")); };
    QTest::newRow("at home") << home() << "okay";
    QTest::newRow("flying") << flying(600) << "flying";
    QTest::newRow("just landed abroad") << japan().object() << "abroad";
    QTest::newRow("hospital")
        << UserReply::combined().status(QStringLiteral("Hospital"), afterFetch(900)).object()
        << "hospital";
    QTest::newRow("jail")
        << UserReply::combined().status(QStringLiteral("Jail"), afterFetch(900)).object() << "jail";
    // In hospital abroad: the state the player is stuck in wins over where they are.
    QTest::newRow("hospital abroad")
        << japan().status(QStringLiteral("Hospital"), afterFetch(60)).object() << "hospital";
}

void TestStatusReport::waybarClass() {
    QFETCH(QJsonObject, reply);
    QFETCH(QString, expected);
    QCOMPARE(waybarJson(status(reply, 1))[QStringLiteral("class")].toString(), expected);
    const QJsonObject failing = waybarJson(status(reply, 1, QStringLiteral("Network error")));
    QCOMPARE(failing[QStringLiteral("class")].toArray(),
             (QJsonArray{expected, QStringLiteral("error")}));
}

void TestStatusReport::waybarTextAndPercentage() {
    const QJsonObject atHome = waybarJson(status(home(), 0));
    QCOMPARE(atHome[QStringLiteral("text")].toString(), QStringLiteral("\u26A1 125/150"));
    QCOMPARE(atHome[QStringLiteral("percentage")].toInt(), 83);
    QVERIFY(
        atHome[QStringLiteral("tooltip")].toString().contains(QStringLiteral("Energy: 125/150")));

    const QJsonObject plane = waybarJson(status(flying(754), 0));
    QCOMPARE(plane[QStringLiteral("text")].toString(),
             QStringLiteral("\u2708\uFE0F\U0001F1F2\U0001F1FD12:34"));
    QVERIFY(plane[QStringLiteral("tooltip")].toString().contains(
        QStringLiteral("Flying to Mexico, lands in 12:34")));
}

void TestStatusReport::nextCountdownEnd() {
    QCOMPARE(secondsToNextCountdownEnd(status(flying(90), 0)), std::optional<qint64>(90));
    // At home the soonest is nerve filling (2663 s), before energy (2963 s) or any cooldown.
    QCOMPARE(secondsToNextCountdownEnd(status(home(), 0)), std::optional<qint64>(2663));
    QCOMPARE(secondsToNextCountdownEnd(statusJson(StatusInputs{}, fetched)), std::nullopt);
}

// Records built in code skip the bounds of decoding; the report must still neither overflow
// nor hand a timer a wrapped delay.
void TestStatusReport::extremeSecondsNeitherOverflowNorWrap_data() {
    QTest::addColumn<qint64>("drug");
    QTest::addColumn<qint64>("reported");
    QTest::addColumn<int>("delay");
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    constexpr int longest = std::numeric_limits<int>::max();
    QTest::newRow("int64 minimum") << std::numeric_limits<qint64>::min() << qint64(0) << -1;
    QTest::newRow("near 4.6e18") << most / 2 << most / 2 - 90 << longest;
    QTest::newRow("int64 maximum") << most << most - 90 << longest;
    QTest::newRow("just fits a timer")
        << qint64(2'147'483 + 90) << qint64(2'147'483) << 2'147'483'050;
    QTest::newRow("one more second") << qint64(2'147'484 + 90) << qint64(2'147'484) << longest;
}

void TestStatusReport::extremeSecondsNeitherOverflowNorWrap() {
    QFETCH(qint64, drug);
    QFETCH(qint64, reported);
    QFETCH(int, delay);
    TornResponse data;
    data.cooldowns = Cooldowns{drug, 0, 0};
    const QJsonObject report =
        statusJson(StatusInputs{data, fetched, fetched, std::nullopt, 0}, fetched.addSecs(90));
    QCOMPARE(report[QStringLiteral("cooldowns")][QStringLiteral("drug")].toInteger(), reported);
    QCOMPARE(announcementDelayMs(report), delay < 0 ? std::nullopt : std::optional(delay));
}

Q_DECLARE_METATYPE(quillmere::StatusInputs)

// The wait runs to the next moment the report changes by itself, counted in milliseconds from a
// reply received mid-second; never ending before the moment, where whole seconds would.
void TestStatusReport::announcementWaitsForTheNextChange_data() {
    QTest::addColumn<StatusInputs>("inputs");
    QTest::addColumn<qint64>("nowAfterFetchMs");
    QTest::addColumn<int>("wait");
    // 22:13:20.700 UTC: the daily reset is 6399.3 s after the fetch.
    const QDateTime fetch = fetched.addMSecs(700);
    const auto with = [&fetch](const TornResponse &data,
                               std::optional<MoneyData> money = std::nullopt) {
        return StatusInputs{data, fetch, fetch, std::nullopt, 0, std::move(money)};
    };
    TornResponse drug;
    drug.cooldowns = Cooldowns{600, 0, 0};
    TornResponse flight;
    flight.travel = Travel{QStringLiteral("Mexico"), std::nullopt, std::nullopt, 600};
    TornResponse endless;
    endless.cooldowns = Cooldowns{std::numeric_limits<qint64>::max(), 0, 0};
    MoneyData bank;
    bank.cityBank = CityBankInvestment{1'000'000, 900};

    QTest::newRow("no reply: the daily reset") << StatusInputs{} << qint64(0) << 6'399'350;
    QTest::newRow("cooldown, mid-second") << with(drug) << qint64(1300) << 598'750;
    QTest::newRow("bank term") << with({}, bank) << qint64(1300) << 898'750;
    // Without the landing instant only whole seconds are known: the wait ends up to a second
    // late, never early.
    QTest::newRow("flight from seconds left") << with(flight) << qint64(1300) << 599'050;
    QTest::newRow("endless cooldown: the reset comes first")
        << with(endless) << qint64(0) << 6'399'350;
    QTest::newRow("just before the reset") << StatusInputs{} << qint64(6'399'299) << 51;
}

void TestStatusReport::announcementWaitsForTheNextChange() {
    QFETCH(StatusInputs, inputs);
    QFETCH(qint64, nowAfterFetchMs);
    QFETCH(int, wait);
    QCOMPARE(announcementDelayMs(inputs, fetched.addMSecs(700 + nowAfterFetchMs)), wait);
}

QTEST_GUILESS_MAIN(TestStatusReport)
#include "tst_statusreport.moc"
