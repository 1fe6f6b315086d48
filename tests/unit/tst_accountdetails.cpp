#include "core/model/accountdetails.h"

#include "support/fixtures.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <limits>

using namespace quillmere;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 T = 1'700'000'000;
constexpr qint64 userId = 2114440;

QJsonObject parse(const QByteArray &json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qWarning("test JSON is not an object: %s", json.constData());
    return document.object();
}

// The one attack read from {"attacks":{"a": <json>}}; absent when extraction drops it.
std::optional<AttackResult> attackFrom(const QByteArray &json) {
    const AccountDetails details =
        extractAccountDetails(parse("{\"attacks\":{\"a\":" + json + "}}"));
    if (!details.attacks || details.attacks->size() != 1)
        return std::nullopt;
    return details.attacks->first();
}

QStringList codesOf(const QList<AttackResult> &attacks) {
    QStringList codes;
    for (const AttackResult &attack : attacks)
        codes << attack.code.value_or(u"<none>"_s);
    return codes;
}

} // namespace

class TestAccountDetails : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void money_data();
    void money();
    void integerReading_data();
    void integerReading();
    void battleStats_data();
    void battleStats();
    void battleStatsTotal();
    void attacksComponent_data();
    void attacksComponent();
    void attackMembers();
    void attackMembersOfWrongKind();
    void attacksNewestFirst();
    void attackId();
    void opponent_data();
    void opponent();
    void resultLook_data();
    void resultLook();
    void timeAgo_data();
    void timeAgo();
    void faction_data();
    void faction();
    void refills_data();
    void refills();

    void attacksFixture();
    void moneyFixtures_data();
    void moneyFixtures();
    void battleStatsFixture();
};

void TestAccountDetails::money_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<MoneyData>("expected");
    QTest::newRow("empty") << QByteArray("{}") << MoneyData{};
    QTest::newRow("all members")
        << QByteArray(
               R"({"money_onhand":1,"vault_amount":2,"points":3,"donator":4,"cayman_bank":5})")
        << MoneyData{1, 2, 3, 4, 5};
    QTest::newRow("vault from property_vault")
        << QByteArray(R"({"property_vault":5000,"money":{"vault":7}})") << MoneyData{0, 5000};
    QTest::newRow("vault from money.vault")
        << QByteArray(R"({"money":{"vault":7}})") << MoneyData{0, 7};
    QTest::newRow("vault_amount first")
        << QByteArray(R"({"vault_amount":1,"property_vault":2,"money":{"vault":3}})")
        << MoneyData{0, 1};
    QTest::newRow("vault_amount as text falls through")
        << QByteArray(R"({"vault_amount":"9","property_vault":2})") << MoneyData{0, 2};
    QTest::newRow("vault_amount null falls through")
        << QByteArray(R"({"vault_amount":null,"money":{"vault":3}})") << MoneyData{0, 3};
    QTest::newRow("money not an object") << QByteArray(R"({"money":7})") << MoneyData{};
    QTest::newRow("tokens come from donator")
        << QByteArray(R"({"donator":1,"tokens":50})") << MoneyData{0, 0, 0, 1, 0};
    QTest::newRow("cash as digits in a string")
        << QByteArray(R"({"money_onhand":"4421187"})") << MoneyData{};
    const auto bank = [](qint64 amount, qint64 timeLeft) {
        MoneyData money;
        money.cityBank = CityBankInvestment{amount, timeLeft};
        return money;
    };
    QTest::newRow("city bank investment")
        << QByteArray(R"({"city_bank":{"amount":2398000000,"time_left":7073405}})")
        << bank(2'398'000'000, 7'073'405);
    QTest::newRow("city bank term over")
        << QByteArray(R"({"city_bank":{"amount":500,"time_left":0}})") << bank(500, 0);
    QTest::newRow("city bank time left missing or below zero")
        << QByteArray(R"({"city_bank":{"amount":500,"time_left":-3}})") << bank(500, 0);
    QTest::newRow("nothing in the city bank")
        << QByteArray(R"({"city_bank":{"amount":0,"time_left":0}})") << MoneyData{};
    QTest::newRow("city bank amount as text")
        << QByteArray(R"({"city_bank":{"amount":"500","time_left":60}})") << MoneyData{};
    QTest::newRow("city bank not an object") << QByteArray(R"({"city_bank":[]})") << MoneyData{};
}

void TestAccountDetails::money() {
    QFETCH(QByteArray, reply);
    QFETCH(MoneyData, expected);
    const AccountDetails details = extractAccountDetails(parse(reply));
    QVERIFY(details.money);
    QCOMPARE(*details.money, expected);
}

void TestAccountDetails::integerReading_data() {
    QTest::addColumn<QByteArray>("literal");
    QTest::addColumn<qint64>("cash");
    QTest::newRow("plain") << QByteArray("100") << qint64(100);
    QTest::newRow("whole with fraction digits") << QByteArray("100.0") << qint64(100);
    QTest::newRow("exponent") << QByteArray("1e2") << qint64(100);
    QTest::newRow("negative") << QByteArray("-3") << qint64(-3);
    QTest::newRow("int64 max") << QByteArray("9223372036854775807")
                               << std::numeric_limits<qint64>::max();
    QTest::newRow("fraction") << QByteArray("100.5") << qint64(0);
    QTest::newRow("above int64") << QByteArray("9223372036854775808") << qint64(0);
    QTest::newRow("digits in a string") << QByteArray("\"100\"") << qint64(0);
    QTest::newRow("bool") << QByteArray("true") << qint64(0);
    QTest::newRow("object") << QByteArray("{}") << qint64(0);
}

void TestAccountDetails::integerReading() {
    QFETCH(QByteArray, literal);
    QFETCH(qint64, cash);
    const AccountDetails details =
        extractAccountDetails(parse("{\"money_onhand\":" + literal + "}"));
    QVERIFY(details.money);
    QCOMPARE(details.money->cash, cash);
}

void TestAccountDetails::battleStats_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<BattleStats>("expected");
    QTest::newRow("empty") << QByteArray("{}") << BattleStats(0, 0, 0, 0);
    QTest::newRow("all four") << QByteArray(
                                     R"({"strength":10,"defense":20,"speed":30,"dexterity":40})")
                              << BattleStats(10, 20, 30, 40);
    QTest::newRow("reply's total ignored")
        << QByteArray(R"({"strength":1,"defense":1,"speed":1,"dexterity":1,"total":99})")
        << BattleStats(1, 1, 1, 1);
    QTest::newRow("text and fraction read as 0")
        << QByteArray(R"({"strength":"10","defense":2.5,"speed":3,"dexterity":4})")
        << BattleStats(0, 0, 3, 4);
}

void TestAccountDetails::battleStats() {
    QFETCH(QByteArray, reply);
    QFETCH(BattleStats, expected);
    const AccountDetails details = extractAccountDetails(parse(reply));
    QVERIFY(details.stats);
    QCOMPARE(*details.stats, expected);
}

void TestAccountDetails::battleStatsTotal() {
    QCOMPARE(BattleStats(10, 20, 30, 40).total, 100);
    QCOMPARE(BattleStats(-5, 0, 0, 0).total, -5);
    // A total past the 64-bit range stops at the limit rather than wrapping negative.
    const qint64 max = std::numeric_limits<qint64>::max();
    QCOMPARE(BattleStats(max, 1, 0, 0).total, max);
    QCOMPARE(BattleStats(max, max, max, max).total, max);
}

void TestAccountDetails::attacksComponent_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("count");
    QTest::newRow("missing") << QByteArray("{}") << false << 0;
    QTest::newRow("null") << QByteArray(R"({"attacks":null})") << false << 0;
    QTest::newRow("text") << QByteArray(R"({"attacks":"none"})") << false << 0;
    QTest::newRow("number") << QByteArray(R"({"attacks":5})") << false << 0;
    QTest::newRow("empty object") << QByteArray(R"({"attacks":{}})") << true << 0;
    QTest::newRow("empty array") << QByteArray(R"({"attacks":[]})") << true << 0;
    QTest::newRow("non-empty array") << QByteArray(R"({"attacks":[{"code":"a"}]})") << false << 0;
    QTest::newRow("one member a number")
        << QByteArray(R"({"attacks":{"1":{"code":"a"},"2":5}})") << false << 0;
    QTest::newRow("one member null")
        << QByteArray(R"({"attacks":{"1":{"code":"a"},"2":null}})") << false << 0;
    QTest::newRow("one member an array")
        << QByteArray(R"({"attacks":{"1":{"code":"a"},"2":[]}})") << false << 0;
    QTest::newRow("entries without a code dropped")
        << QByteArray(R"({"attacks":{"1":{"code":"a"},"2":{"result":"Lost"},"3":{"code":5}}})")
        << true << 1;
}

void TestAccountDetails::attacksComponent() {
    QFETCH(QByteArray, reply);
    QFETCH(bool, present);
    QFETCH(int, count);
    const AccountDetails details = extractAccountDetails(parse(reply));
    QCOMPARE(details.attacks.has_value(), present);
    if (present)
        QCOMPARE(details.attacks->size(), count);
    // A bad attacks member never takes the other components with it.
    QVERIFY(details.money && details.stats);
}

void TestAccountDetails::attackMembers() {
    const std::optional<AttackResult> attack = attackFrom(R"({
        "code":"c1","timestamp_started":10,"timestamp_ended":20,"attacker_id":1,
        "attacker_name":"A","defender_id":2,"defender_name":"D","result":"Mugged",
        "respect":2})");
    QVERIFY(attack);
    const AttackResult expected{u"c1"_s, 10, 20, 1, u"A"_s, 2, u"D"_s, u"Mugged"_s, 2.0};
    QCOMPARE(*attack, expected);
    QCOMPARE(attackFrom(R"({"code":"c1","respect":1.25})")->respect, 1.25);
}

void TestAccountDetails::attackMembersOfWrongKind() {
    const std::optional<AttackResult> attack = attackFrom(R"({
        "code":"c1","timestamp_started":"10","timestamp_ended":20.5,"attacker_id":"",
        "attacker_name":7,"defender_id":null,"defender_name":["D"],"result":{},
        "respect":"2"})");
    QVERIFY(attack);
    AttackResult expected;
    expected.code = u"c1"_s;
    QCOMPARE(*attack, expected);
}

void TestAccountDetails::attacksNewestFirst() {
    const AccountDetails details = extractAccountDetails(parse(R"({"attacks":{
        "1":{"code":"ends 100","timestamp_ended":100},
        "2":{"code":"no end"},
        "3":{"code":"ends 300","timestamp_ended":300},
        "5":{"code":"tie, key 5","timestamp_ended":200},
        "4":{"code":"tie, key 4","timestamp_ended":200},
        "6":{"code":"ends 0","timestamp_ended":0}}})"));
    QVERIFY(details.attacks);
    // Equal end times keep the visiting order of the members, which is key order.
    QCOMPARE(codesOf(*details.attacks),
             (QStringList{u"ends 300"_s, u"tie, key 4"_s, u"tie, key 5"_s, u"ends 100"_s,
                          u"no end"_s, u"ends 0"_s}));
}

void TestAccountDetails::attackId() {
    AttackResult attack;
    attack.code = u"51d4d4db"_s;
    QCOMPARE(attack.id(), u"51d4d4db"_s);

    attack.code.reset();
    const QString first = attack.id();
    const QString second = attack.id();
    QVERIFY(!QUuid::fromString(first).isNull());
    QVERIFY(!QUuid::fromString(second).isNull());
    QVERIFY(first != second);
}

void TestAccountDetails::opponent_data() {
    QTest::addColumn<QByteArray>("attack");
    QTest::addColumn<bool>("wasAttacker");
    QTest::addColumn<bool>("hasOpponentId");
    QTest::addColumn<qint64>("opponentId");
    QTest::addColumn<QString>("opponentName");
    QTest::newRow("player attacked")
        << QByteArray(R"({"attacker_id":2114440,"attacker_name":"Me","defender_id":7,)"
                      R"("defender_name":"Them"})")
        << true << true << qint64(7) << u"Them"_s;
    QTest::newRow("player defended")
        << QByteArray(R"({"attacker_id":7,"attacker_name":"Them","defender_id":2114440,)"
                      R"("defender_name":"Me"})")
        << false << true << qint64(7) << u"Them"_s;
    QTest::newRow("player attacked, defender unnamed")
        << QByteArray(R"({"attacker_id":2114440,"attacker_name":"Me","defender_id":7,)"
                      R"("defender_name":""})")
        << true << true << qint64(7) << u"Someone"_s;
    QTest::newRow("player attacked, defender id absent")
        << QByteArray(R"({"attacker_id":2114440,"attacker_name":"Me"})") << true << false
        << qint64(0) << u"Someone"_s;
    QTest::newRow("hidden attacker with a name")
        << QByteArray(R"({"attacker_name":"Ghost","defender_id":2114440,"defender_name":"Me"})")
        << false << false << qint64(0) << u"Ghost"_s;
    QTest::newRow("stealthed attacker")
        << QByteArray(R"({"attacker_id":"","attacker_name":"","defender_id":2114440})") << false
        << false << qint64(0) << u"Someone"_s;
}

void TestAccountDetails::opponent() {
    QFETCH(QByteArray, attack);
    QFETCH(bool, wasAttacker);
    QFETCH(bool, hasOpponentId);
    QFETCH(qint64, opponentId);
    QFETCH(QString, opponentName);
    attack.insert(1, "\"code\":\"c\",");
    const std::optional<AttackResult> result = attackFrom(attack);
    QVERIFY(result);
    QCOMPARE(result->wasAttacker(userId), wasAttacker);
    QCOMPARE(result->opponentId(userId).has_value(), hasOpponentId);
    if (hasOpponentId)
        QCOMPARE(*result->opponentId(userId), opponentId);
    QCOMPARE(result->opponentName(userId), opponentName);
}

void TestAccountDetails::resultLook_data() {
    QTest::addColumn<QString>("result"); // null: absent
    QTest::addColumn<QString>("attackerIcon");
    QTest::addColumn<QString>("defenderIcon");
    QTest::addColumn<NamedColor>("attackerColor");
    QTest::addColumn<NamedColor>("defenderColor");
    using C = NamedColor;
    QTest::newRow("Attacked") << u"Attacked"_s << u"checkmark.circle.fill"_s
                              << u"xmark.circle.fill"_s << C::green << C::red;
    QTest::newRow("Mugged") << u"Mugged"_s << u"dollarsign.circle.fill"_s << u"xmark.circle.fill"_s
                            << C::green << C::red;
    QTest::newRow("Hospitalized") << u"Hospitalized"_s << u"cross.circle.fill"_s
                                  << u"xmark.circle.fill"_s << C::green << C::red;
    QTest::newRow("Lost") << u"Lost"_s << u"xmark.circle.fill"_s << u"shield.checkered"_s << C::red
                          << C::green;
    QTest::newRow("Stalemate") << u"Stalemate"_s << u"equal.circle.fill"_s << u"equal.circle.fill"_s
                               << C::orange << C::orange;
    QTest::newRow("Escape") << u"Escape"_s << u"figure.run"_s << u"shield.checkered"_s << C::orange
                            << C::green;
    QTest::newRow("Assist") << u"Assist"_s << u"person.2.fill"_s << u"person.2.fill"_s << C::blue
                            << C::blue;
    QTest::newRow("lower-case hospitalized") << u"hospitalized"_s << u"questionmark.circle"_s
                                             << u"questionmark.circle"_s << C::gray << C::gray;
    QTest::newRow("other word") << u"Special"_s << u"questionmark.circle"_s
                                << u"questionmark.circle"_s << C::gray << C::gray;
    QTest::newRow("absent") << QString() << u"questionmark.circle"_s << u"questionmark.circle"_s
                            << C::gray << C::gray;
}

void TestAccountDetails::resultLook() {
    QFETCH(QString, result);
    QFETCH(QString, attackerIcon);
    QFETCH(QString, defenderIcon);
    QFETCH(NamedColor, attackerColor);
    QFETCH(NamedColor, defenderColor);
    AttackResult attack;
    if (!result.isNull())
        attack.result = result;

    attack.attackerId = userId;
    QCOMPARE(attack.resultIcon(userId), attackerIcon);
    QVERIFY(attack.resultColor(userId) == attackerColor);

    attack.attackerId = userId + 1;
    QCOMPARE(attack.resultIcon(userId), defenderIcon);
    QVERIFY(attack.resultColor(userId) == defenderColor);

    // A hidden attacker counts as the player defending.
    attack.attackerId.reset();
    QCOMPARE(attack.resultIcon(userId), defenderIcon);
    QVERIFY(attack.resultColor(userId) == defenderColor);
}

void TestAccountDetails::timeAgo_data() {
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("text");
    QTest::newRow("just now") << qint64(0) << u"0m"_s;
    QTest::newRow("59 s") << qint64(59) << u"0m"_s;
    QTest::newRow("60 s") << qint64(60) << u"1m"_s;
    QTest::newRow("3599 s") << qint64(3599) << u"59m"_s;
    QTest::newRow("3600 s") << qint64(3600) << u"1h"_s;
    QTest::newRow("86399 s") << qint64(86399) << u"23h"_s;
    QTest::newRow("86400 s") << qint64(86400) << u"1d"_s;
    QTest::newRow("12 days and a bit") << qint64(12 * 86400 + 5) << u"12d"_s;
    QTest::newRow("30 s ahead") << qint64(-30) << u"0m"_s;
    QTest::newRow("61 s ahead") << qint64(-61) << u"-1m"_s;
}

void TestAccountDetails::timeAgo() {
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, text);
    AttackResult attack;
    QCOMPARE(attack.timeAgo(QDateTime::fromSecsSinceEpoch(T, Qt::UTC)), QString());
    attack.timestampEnded = T - secondsAgo;
    QCOMPARE(attack.timeAgo(QDateTime::fromSecsSinceEpoch(T, Qt::UTC)), text);
    // The fraction of the current second is dropped.
    QCOMPARE(attack.timeAgo(QDateTime::fromMSecsSinceEpoch(T * 1000 + 999, Qt::UTC)), text);
}

void TestAccountDetails::faction_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<FactionData>("expected");
    QTest::newRow("basic fixture")
        << loadFixture(u"faction-basic.json"_s) << FactionData{u"Faction"_s, 1, 981495, {}};
    QTest::newRow("chain fixture") << loadFixture(u"faction-chain-inactive.json"_s)
                                   << FactionData{QString(), 0, 0, {0, 8795, 0, 0}};
    QTest::newRow("live chain")
        << QByteArray(R"({"name":"HAKA","ID":33007,"respect":5,)"
                      R"("chain":{"current":12,"max":25,"timeout":180,"cooldown":0}})")
        << FactionData{u"HAKA"_s, 33007, 5, {12, 25, 180, 0}};
    QTest::newRow("id in lower case") << QByteArray(R"({"id":33007})") << FactionData{};
    QTest::newRow("chain not an object")
        << QByteArray(R"({"name":"X","chain":[1,2,3,4]})") << FactionData{u"X"_s, 0, 0, {}};
    QTest::newRow("wrong kinds read as defaults")
        << QByteArray(R"({"name":5,"ID":"33007","respect":1.5,"chain":{"current":"12","max":2}})")
        << FactionData{QString(), 0, 0, {0, 2, 0, 0}};
    QTest::newRow("whole float respect")
        << QByteArray(R"({"respect":100.0})") << FactionData{QString(), 0, 100, {}};
    QTest::newRow("empty") << QByteArray("{}") << FactionData{};
}

void TestAccountDetails::faction() {
    QFETCH(QByteArray, reply);
    QFETCH(FactionData, expected);
    QVERIFY(!reply.isEmpty());
    QCOMPARE(parseFactionData(parse(reply)), expected);
}

void TestAccountDetails::attacksFixture() {
    const AccountDetails details =
        extractAccountDetails(parse(loadFixture(u"user-attacks-100.json"_s)));
    QVERIFY(details.attacks);
    const QList<AttackResult> &attacks = *details.attacks;
    QCOMPARE(attacks.size(), 100);
    QVERIFY(std::is_sorted(attacks.cbegin(), attacks.cend(),
                           [](const AttackResult &a, const AttackResult &b) {
                               return a.timestampEnded.value_or(0) > b.timestampEnded.value_or(0);
                           }));

    const AttackResult &newest = attacks.first();
    QCOMPARE(newest.code, u"369af2abed7f325175d28693a03e640a"_s);
    QCOMPARE(newest.timestampEnded, 1638002761);
    QCOMPARE(newest.respect, 3.12);
    QVERIFY(newest.wasAttacker(userId));
    QCOMPARE(newest.opponentName(userId), u"NoodlyPiggy"_s);
    QCOMPARE(newest.opponentId(userId), 1863033);
    QCOMPARE(newest.resultIcon(userId), u"checkmark.circle.fill"_s);
    QCOMPARE(attacks.last().code, u"51d4d4db0d303be93b6fe3aa3cb28205"_s);

    const auto stealthed = std::find_if(attacks.cbegin(), attacks.cend(), [](const auto &a) {
        return a.code == "e049a2370da258c8b6bac54fd958acc3"_L1;
    });
    QVERIFY(stealthed != attacks.cend());
    QVERIFY(!stealthed->attackerId);
    QCOMPARE(stealthed->attackerName, QString());
    QCOMPARE(stealthed->defenderId, userId);
    QVERIFY(!stealthed->opponentId(userId));
    QCOMPARE(stealthed->opponentName(userId), u"Someone"_s);
    QCOMPARE(stealthed->resultIcon(userId), u"xmark.circle.fill"_s);
    QVERIFY(stealthed->resultColor(userId) == NamedColor::red);

    QCOMPARE(std::count_if(attacks.cbegin(), attacks.cend(),
                           [](const AttackResult &a) { return a.wasAttacker(userId); }),
             66);
}

void TestAccountDetails::moneyFixtures_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<MoneyData>("expected");
    QTest::newRow("money") << u"user-money.json"_s
                           << MoneyData{886911, 0, 14251,
                                        0,      0, CityBankInvestment{2'398'000'000, 7'073'405}};
    QTest::newRow("combined") << u"user-combined-okay.json"_s
                              << MoneyData{4421187, 0,
                                           11,      0,
                                           0,       CityBankInvestment{2'436'000'000, 6'825'984}};
    QTest::newRow("profile") << u"user-profile-okay.json"_s << MoneyData{0, 0, 0, 1, 0};
}

void TestAccountDetails::moneyFixtures() {
    QFETCH(QString, file);
    QFETCH(MoneyData, expected);
    const QByteArray body = loadFixture(file);
    QVERIFY(!body.isEmpty());
    const AccountDetails details = extractAccountDetails(parse(body));
    QCOMPARE(details.money, expected);
    QVERIFY(!details.attacks);
}

// -1 unknown, 0 unused, 1 used.
void TestAccountDetails::refills_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("energy");
    QTest::addColumn<int>("nerve");
    QTest::newRow("real reply") << loadFixture(u"user-refills.json"_s) << 1 << 0;
    QTest::newRow("no selection") << QByteArray(R"({"player_id":1})") << -1 << -1;
    QTest::newRow("flat members are not the selection")
        << QByteArray(R"({"energy_refill_used":false,"nerve_refill_used":false})") << -1 << -1;
    QTest::newRow("not an object") << QByteArray(R"({"refills":[false,false]})") << -1 << -1;
    QTest::newRow("one missing") << QByteArray(R"({"refills":{"nerve_refill_used":true}})") << -1
                                 << 1;
    QTest::newRow("numbers and text are no answer")
        << QByteArray(R"({"refills":{"energy_refill_used":0,"nerve_refill_used":"false"}})") << -1
        << -1;
    QTest::newRow("null") << QByteArray(R"({"refills":{"energy_refill_used":null,)"
                                        R"("nerve_refill_used":false}})")
                          << -1 << 0;
}

void TestAccountDetails::refills() {
    QFETCH(QByteArray, reply);
    QFETCH(int, energy);
    QFETCH(int, nerve);
    QVERIFY(!reply.isEmpty());
    const Refills read = extractAccountDetails(parse(reply)).refills;
    const auto code = [](std::optional<bool> used) { return used ? int(*used) : -1; };
    QCOMPARE(code(read.energyUsed), energy);
    QCOMPARE(code(read.nerveUsed), nerve);
}

void TestAccountDetails::battleStatsFixture() {
    const AccountDetails details =
        extractAccountDetails(parse(loadFixture(u"user-battlestats.json"_s)));
    QVERIFY(details.stats);
    QCOMPARE(details.stats->strength, 1);
    QCOMPARE(details.stats->defense, 4);
    QCOMPARE(details.stats->speed, 2);
    QCOMPARE(details.stats->dexterity, 3);
    QCOMPARE(details.stats->total, 10);
}

QTEST_GUILESS_MAIN(TestAccountDetails)
#include "tst_accountdetails.moc"
