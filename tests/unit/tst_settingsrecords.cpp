#include "core/api/tornsite.h"
#include "core/model/appfeedbackstate.h"
#include "core/model/keyboardshortcut.h"
#include "core/model/notificationrule.h"
#include "core/model/travelnotificationsetting.h"
#include "core/model/watchlistitem.h"
#include "core/util/referencedate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cmath>
#include <limits>

using namespace quillmere;

Q_DECLARE_METATYPE(quillmere::NotificationRule::BarType)
Q_DECLARE_METATYPE(std::optional<QDateTime>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

QStringList sortedKeys(const QJsonObject &object) {
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

QJsonObject onlyObjectOf(const QByteArray &listJson) {
    const QJsonDocument document = QJsonDocument::fromJson(listJson);
    if (!document.isArray() || document.array().size() != 1)
        return {};
    return document.array().first().toObject();
}

} // namespace

class TestSettingsRecords final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // --- instants since 2001 ---
    void referenceSeconds_data();
    void referenceSeconds();
    void referenceSecondsRejectsUnusableNumbers_data();
    void referenceSecondsRejectsUnusableNumbers();

    // --- notification rules ---
    void ruleDefaults();
    void barTypeText_data();
    void barTypeText();
    void ruleListRoundTrip();
    void ruleJsonKeys();
    void ruleListReads_data();
    void ruleListReads();
    void ruleListDamaged_data();
    void ruleListDamaged();

    // --- travel alerts ---
    void travelDefaults();
    void displayName_data();
    void displayName();
    void travelListRoundTrip();
    void travelListDamaged_data();
    void travelListDamaged();

    // --- quick links ---
    void shortcutDefaults_data();
    void shortcutDefaults();
    void shortcutListRoundTrip();
    void shortcutListDamaged_data();
    void shortcutListDamaged();

    // --- feedback state ---
    void feedbackStateWithoutDismissal();
    void feedbackStateRoundTrip();
    void feedbackStateReads_data();
    void feedbackStateReads();
    void feedbackStateDamaged_data();
    void feedbackStateDamaged();

    // --- watchlist ---
    void watchlistMinimalItem();
    void watchlistNullsReadAsZero();
    void watchlistRoundTrip();
    void watchlistOmitsAbsentValues();
    void watchlistDamaged_data();
    void watchlistDamaged();
    void priceDifference_data();
    void priceDifference();
    void isLoading_data();
    void isLoading();
};

// --- instants since 2001 ---

void TestSettingsRecords::referenceSeconds_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QDateTime>("instant");

    QTest::newRow("epoch") << 0.0 << utc(2001, 1, 1);
    QTest::newRow("one day and a half second") << 86400.5 << utc(2001, 1, 2, 0, 0, 0, 500);
    QTest::newRow("unix epoch") << -978307200.0 << utc(1970, 1, 1);
    QTest::newRow("2024") << 725760000.0 << utc(2024, 1, 1);
    QTest::newRow("milliseconds") << 725760000.123 << utc(2024, 1, 1, 0, 0, 0, 123);
}

void TestSettingsRecords::referenceSeconds() {
    QFETCH(double, seconds);
    QFETCH(QDateTime, instant);

    QCOMPARE(fromReferenceSeconds(seconds), instant);
    QCOMPARE(fromReferenceSeconds(seconds).timeSpec(), Qt::UTC);
    QCOMPARE(toReferenceSeconds(instant), seconds);
}

void TestSettingsRecords::referenceSecondsRejectsUnusableNumbers_data() {
    QTest::addColumn<double>("seconds");
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    QTest::newRow("huge") << 1e300;
    QTest::newRow("huge negative") << -1e300;
}

void TestSettingsRecords::referenceSecondsRejectsUnusableNumbers() {
    QFETCH(double, seconds);
    QVERIFY(!fromReferenceSeconds(seconds).isValid());
}

// --- notification rules ---

void TestSettingsRecords::ruleDefaults() {
    using BT = NotificationRule::BarType;
    const QString sound = QStringLiteral("default");
    const QList<NotificationRule> expected{
        {QStringLiteral("energy_full"), BT::energy, 100, true, sound},
        {QStringLiteral("energy_high"), BT::energy, 80, false, sound},
        {QStringLiteral("nerve_full"), BT::nerve, 100, true, sound},
        {QStringLiteral("happy_full"), BT::happy, 100, false, sound},
        {QStringLiteral("life_low"), BT::life, 20, false, sound},
    };
    QCOMPARE(NotificationRule::defaults(), expected);
}

void TestSettingsRecords::barTypeText_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<NotificationRule::BarType>("barType");
    QTest::addColumn<QString>("text");

    QTest::newRow("energy") << 0 << NotificationRule::BarType::energy << QStringLiteral("Energy");
    QTest::newRow("nerve") << 1 << NotificationRule::BarType::nerve << QStringLiteral("Nerve");
    QTest::newRow("happy") << 2 << NotificationRule::BarType::happy << QStringLiteral("Happy");
    QTest::newRow("life") << 3 << NotificationRule::BarType::life << QStringLiteral("Life");
}

void TestSettingsRecords::barTypeText() {
    QFETCH(int, index);
    QFETCH(NotificationRule::BarType, barType);
    QFETCH(QString, text);

    QCOMPARE(allBarTypes.size(), std::size_t(4));
    QVERIFY(allBarTypes.at(std::size_t(index)) == barType);
    QCOMPARE(toString(barType), text);
    QVERIFY(barTypeFromString(text) == std::optional(barType));
    QCOMPARE(barTypeFromString(text.toLower()), std::nullopt);
}

void TestSettingsRecords::ruleListRoundTrip() {
    QList<NotificationRule> rules = NotificationRule::defaults();
    rules.append({QStringLiteral("custom"), NotificationRule::BarType::life, -5, true,
                  QStringLiteral("Submarine")});
    const auto decoded = decodeNotificationRuleList(encodeNotificationRuleList(rules));
    QVERIFY(decoded);
    QCOMPARE(*decoded, rules);

    const auto empty = decodeNotificationRuleList(encodeNotificationRuleList({}));
    QVERIFY(empty);
    QVERIFY(empty->isEmpty());
}

void TestSettingsRecords::ruleJsonKeys() {
    const NotificationRule rule{QStringLiteral("nerve_full"), NotificationRule::BarType::nerve, 100,
                                true, QStringLiteral("Ping")};
    const QJsonObject object = onlyObjectOf(encodeNotificationRuleList({rule}));
    QCOMPARE(sortedKeys(object), (QStringList{QStringLiteral("barType"), QStringLiteral("enabled"),
                                              QStringLiteral("id"), QStringLiteral("soundName"),
                                              QStringLiteral("threshold")}));
    QCOMPARE(object.value(QLatin1String("barType")).toString(), QStringLiteral("Nerve"));
    QVERIFY(object.value(QLatin1String("threshold")).isDouble());
    QCOMPARE(object.value(QLatin1String("threshold")).toInteger(), 100);
    QVERIFY(object.value(QLatin1String("enabled")).isBool());
}

void TestSettingsRecords::ruleListReads_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("threshold");

    QTest::newRow("plain") << QByteArray(R"([{"id":"a","barType":"Happy","threshold":75,)"
                                         R"("enabled":false,"soundName":"Pop"}])")
                           << qint64(75);
    QTest::newRow("unknown key ignored")
        << QByteArray(R"([{"id":"a","barType":"Happy","threshold":75,"enabled":false,)"
                      R"("soundName":"Pop","colour":"red"}])")
        << qint64(75);
    QTest::newRow("whole number written with a fraction")
        << QByteArray(R"([{"id":"a","barType":"Happy","threshold":75.0,"enabled":false,)"
                      R"("soundName":"Pop"}])")
        << qint64(75);
    QTest::newRow("largest int64")
        << QByteArray(R"([{"id":"a","barType":"Happy","threshold":9223372036854775807,)"
                      R"("enabled":false,"soundName":"Pop"}])")
        << std::numeric_limits<qint64>::max();
}

void TestSettingsRecords::ruleListReads() {
    QFETCH(QByteArray, json);
    QFETCH(qint64, threshold);

    const auto rules = decodeNotificationRuleList(json);
    QVERIFY(rules);
    const QList<NotificationRule> expected{{QStringLiteral("a"), NotificationRule::BarType::happy,
                                            threshold, false, QStringLiteral("Pop")}};
    QCOMPARE(*rules, expected);
}

void TestSettingsRecords::ruleListDamaged_data() {
    QTest::addColumn<QByteArray>("json");

    const QByteArray good =
        R"({"id":"ok","barType":"Energy","threshold":100,"enabled":true,"soundName":"default"})";
    const auto withGood = [&good](const char *bad) {
        return QByteArray("[") + good + ',' + QByteArray(bad) + ']';
    };

    QTest::newRow("lower-case barType") << withGood(
        R"({"id":"x","barType":"energy","threshold":100,"enabled":true,"soundName":"default"})");
    QTest::newRow("unknown barType") << withGood(
        R"({"id":"x","barType":"Stamina","threshold":100,"enabled":true,"soundName":"default"})");
    QTest::newRow("missing id") << withGood(
        R"({"barType":"Energy","threshold":100,"enabled":true,"soundName":"default"})");
    QTest::newRow("missing soundName")
        << withGood(R"({"id":"x","barType":"Energy","threshold":100,"enabled":true})");
    QTest::newRow("threshold as text") << withGood(
        R"({"id":"x","barType":"Energy","threshold":"100","enabled":true,"soundName":"default"})");
    QTest::newRow("threshold with fraction") << withGood(
        R"({"id":"x","barType":"Energy","threshold":99.5,"enabled":true,"soundName":"default"})");
    QTest::newRow("threshold beyond int64") << withGood(
        R"({"id":"x","barType":"Energy","threshold":1e30,"enabled":true,"soundName":"default"})");
    QTest::newRow("enabled as number") << withGood(
        R"({"id":"x","barType":"Energy","threshold":100,"enabled":1,"soundName":"default"})");
    QTest::newRow("soundName null") << withGood(
        R"({"id":"x","barType":"Energy","threshold":100,"enabled":true,"soundName":null})");
    QTest::newRow("id as number") << withGood(
        R"({"id":7,"barType":"Energy","threshold":100,"enabled":true,"soundName":"default"})");
    QTest::newRow("element not an object") << withGood(R"("energy_full")");
    QTest::newRow("object instead of list") << good;
    QTest::newRow("truncated") << withGood("").left(good.size() + 2);
    QTest::newRow("empty") << QByteArray();
}

void TestSettingsRecords::ruleListDamaged() {
    QFETCH(QByteArray, json);
    QCOMPARE(decodeNotificationRuleList(json), std::nullopt);
}

// --- travel alerts ---

void TestSettingsRecords::travelDefaults() {
    const QList<TravelNotificationSetting> expected{
        {QStringLiteral("travel_2min"), 120, false},
        {QStringLiteral("travel_1min"), 60, true},
        {QStringLiteral("travel_30sec"), 30, false},
        {QStringLiteral("travel_10sec"), 10, false},
    };
    const auto defaults = TravelNotificationSetting::defaults();
    QCOMPARE(defaults, expected);
    const QStringList names{QStringLiteral("2 min before"), QStringLiteral("1 min before"),
                            QStringLiteral("30 sec before"), QStringLiteral("10 sec before")};
    for (qsizetype i = 0; i < defaults.size(); ++i)
        QCOMPARE(defaults.at(i).displayName(), names.at(i));
}

void TestSettingsRecords::displayName_data() {
    QTest::addColumn<qint64>("secondsBefore");
    QTest::addColumn<QString>("name");

    QTest::newRow("120") << qint64(120) << QStringLiteral("2 min before");
    QTest::newRow("90 rounds down") << qint64(90) << QStringLiteral("1 min before");
    QTest::newRow("60") << qint64(60) << QStringLiteral("1 min before");
    QTest::newRow("59") << qint64(59) << QStringLiteral("59 sec before");
    QTest::newRow("30") << qint64(30) << QStringLiteral("30 sec before");
    QTest::newRow("0") << qint64(0) << QStringLiteral("0 sec before");
    QTest::newRow("3600") << qint64(3600) << QStringLiteral("60 min before");
}

void TestSettingsRecords::displayName() {
    QFETCH(qint64, secondsBefore);
    QFETCH(QString, name);
    const TravelNotificationSetting setting{QStringLiteral("x"), secondsBefore, true};
    QCOMPARE(setting.displayName(), name);
}

void TestSettingsRecords::travelListRoundTrip() {
    QList<TravelNotificationSetting> settings = TravelNotificationSetting::defaults();
    settings.append({QStringLiteral("travel_5min"), 300, true});
    const QByteArray json = encodeTravelNotificationSettingList({settings.first()});
    QCOMPARE(sortedKeys(onlyObjectOf(json)),
             (QStringList{QStringLiteral("enabled"), QStringLiteral("id"),
                          QStringLiteral("secondsBefore")}));

    const auto decoded =
        decodeTravelNotificationSettingList(encodeTravelNotificationSettingList(settings));
    QVERIFY(decoded);
    QCOMPARE(*decoded, settings);
    QCOMPARE(settings.last().alertIdentifier(), QStringLiteral("travel_5min_alert"));
}

void TestSettingsRecords::travelListDamaged_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("secondsBefore as text")
        << QByteArray(R"([{"id":"a","secondsBefore":"60","enabled":true}])");
    QTest::newRow("enabled missing") << QByteArray(R"([{"id":"a","secondsBefore":60}])");
    QTest::newRow("enabled as text")
        << QByteArray(R"([{"id":"a","secondsBefore":60,"enabled":"true"}])");
    QTest::newRow("second element bad")
        << QByteArray(R"([{"id":"a","secondsBefore":60,"enabled":true},)"
                      R"({"id":"b","secondsBefore":null,"enabled":true}])");
}

void TestSettingsRecords::travelListDamaged() {
    QFETCH(QByteArray, json);
    QCOMPARE(decodeTravelNotificationSettingList(json), std::nullopt);
}

// --- quick links ---

void TestSettingsRecords::shortcutDefaults_data() {
    QTest::addColumn<QUrl>("base");
    QTest::newRow("game site") << QUrl(QStringLiteral("https://www.torn.com/"));
    QTest::newRow("loopback with a path") << QUrl(QStringLiteral("http://127.0.0.1:8123/site/"));
}

void TestSettingsRecords::shortcutDefaults() {
    QFETCH(QUrl, base);
    const QString root = base.toString();
    const QStringList modifiers{QStringLiteral("command"), QStringLiteral("shift")};
    const auto link = [&](const char *id, const char *name, const char *page, const char *key) {
        return KeyboardShortcut{QLatin1String(id), QLatin1String(name), root + QLatin1String(page),
                                QLatin1String(key), modifiers};
    };
    const QList<KeyboardShortcut> expected{
        link("home", "Home", "", "h"),
        link("items", "Items", "item.php", "i"),
        link("gym", "Gym", "gym.php", "g"),
        link("crimes", "Crimes", "crimes.php", "c"),
        link("mission", "Missions", "missions.php", "m"),
        link("travel", "Travel", "travelagency.php", "t"),
        link("hospital", "Hospital", "hospitalview.php", "o"),
        link("faction", "Faction", "factions.php", "f"),
    };
    QCOMPARE(KeyboardShortcut::defaults(TornSite(base)), expected);
}

void TestSettingsRecords::shortcutListRoundTrip() {
    QList<KeyboardShortcut> shortcuts =
        KeyboardShortcut::defaults(TornSite(QUrl(QStringLiteral("https://www.torn.com/"))));
    shortcuts.append({QStringLiteral("bazaar"),
                      QStringLiteral("Bazaar \u00e9"),
                      QStringLiteral("https://www.torn.com/bazaar.php?a=1&b=2"),
                      QStringLiteral("b"),
                      {}});
    const auto decoded = decodeKeyboardShortcutList(encodeKeyboardShortcutList(shortcuts));
    QVERIFY(decoded);
    QCOMPARE(*decoded, shortcuts);

    const QJsonObject object = onlyObjectOf(encodeKeyboardShortcutList({shortcuts.first()}));
    QCOMPARE(sortedKeys(object), (QStringList{QStringLiteral("id"), QStringLiteral("keyEquivalent"),
                                              QStringLiteral("modifiers"), QStringLiteral("name"),
                                              QStringLiteral("url")}));
    QCOMPARE(object.value(QLatin1String("modifiers")).toArray(),
             (QJsonArray{QStringLiteral("command"), QStringLiteral("shift")}));
}

void TestSettingsRecords::shortcutListDamaged_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("modifiers missing")
        << QByteArray(R"([{"id":"a","name":"A","url":"https://x/","keyEquivalent":"a"}])");
    QTest::newRow("modifier not text")
        << QByteArray(R"([{"id":"a","name":"A","url":"https://x/","keyEquivalent":"a",)"
                      R"("modifiers":["command",1]}])");
    QTest::newRow("modifiers as text")
        << QByteArray(R"([{"id":"a","name":"A","url":"https://x/","keyEquivalent":"a",)"
                      R"("modifiers":"command"}])");
    QTest::newRow("url missing") << QByteArray(
        R"([{"id":"a","name":"A","keyEquivalent":"a","modifiers":[]}])");
}

void TestSettingsRecords::shortcutListDamaged() {
    QFETCH(QByteArray, json);
    QCOMPARE(decodeKeyboardShortcutList(json), std::nullopt);
}

// --- feedback state ---

void TestSettingsRecords::feedbackStateWithoutDismissal() {
    const AppFeedbackState state{utc(2024, 3, 1, 10), false, 0, std::nullopt};
    const QByteArray json = encodeAppFeedbackState(state);
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    QCOMPARE(sortedKeys(object),
             (QStringList{QStringLiteral("dismissCount"), QStringLiteral("firstLaunchDate"),
                          QStringLiteral("hasResponded")}));
    QCOMPARE(object.value(QLatin1String("firstLaunchDate")).toDouble(),
             toReferenceSeconds(utc(2024, 3, 1, 10)));

    const auto decoded = decodeAppFeedbackState(json);
    QVERIFY(decoded);
    QCOMPARE(decoded->lastDismissedDate, std::nullopt);
    QCOMPARE(*decoded, state);
}

void TestSettingsRecords::feedbackStateRoundTrip() {
    const AppFeedbackState state{utc(2024, 3, 1, 10, 0, 0, 250), true, 2,
                                 utc(2024, 3, 9, 8, 7, 6, 5)};
    const QByteArray json = encodeAppFeedbackState(state);
    QVERIFY(QJsonDocument::fromJson(json)
                .object()
                .value(QLatin1String("lastDismissedDate"))
                .isDouble());
    const auto decoded = decodeAppFeedbackState(json);
    QVERIFY(decoded);
    QCOMPARE(*decoded, state);
}

void TestSettingsRecords::feedbackStateReads_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QDateTime>("firstLaunch");
    QTest::addColumn<std::optional<QDateTime>>("lastDismissed");

    QTest::newRow("reference epoch")
        << QByteArray(R"({"firstLaunchDate":0,"hasResponded":false,"dismissCount":0})")
        << utc(2001, 1, 1) << std::optional<QDateTime>();
    QTest::newRow("null dismissal")
        << QByteArray(R"({"firstLaunchDate":60.5,"hasResponded":false,"dismissCount":0,)"
                      R"("lastDismissedDate":null})")
        << utc(2001, 1, 1, 0, 1, 0, 500) << std::optional<QDateTime>();
    QTest::newRow("dismissal with fraction")
        << QByteArray(R"({"firstLaunchDate":0,"hasResponded":false,"dismissCount":1,)"
                      R"("lastDismissedDate":725760000.75})")
        << utc(2001, 1, 1) << std::optional<QDateTime>(utc(2024, 1, 1, 0, 0, 0, 750));
}

void TestSettingsRecords::feedbackStateReads() {
    QFETCH(QByteArray, json);
    QFETCH(QDateTime, firstLaunch);
    QFETCH(std::optional<QDateTime>, lastDismissed);

    const auto state = decodeAppFeedbackState(json);
    QVERIFY(state);
    QCOMPARE(state->firstLaunchDate, firstLaunch);
    QCOMPARE(state->lastDismissedDate, lastDismissed);
}

void TestSettingsRecords::feedbackStateDamaged_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("first launch as text")
        << QByteArray(R"({"firstLaunchDate":"2024-01-01","hasResponded":false,"dismissCount":0})");
    QTest::newRow("first launch missing")
        << QByteArray(R"({"hasResponded":false,"dismissCount":0})");
    QTest::newRow("first launch null")
        << QByteArray(R"({"firstLaunchDate":null,"hasResponded":false,"dismissCount":0})");
    QTest::newRow("count with fraction")
        << QByteArray(R"({"firstLaunchDate":0,"hasResponded":false,"dismissCount":1.5})");
    QTest::newRow("dismissal as text")
        << QByteArray(R"({"firstLaunchDate":0,"hasResponded":false,"dismissCount":1,)"
                      R"("lastDismissedDate":"yesterday"})");
    QTest::newRow("instant out of range")
        << QByteArray(R"({"firstLaunchDate":1e300,"hasResponded":false,"dismissCount":0})");
    QTest::newRow("list instead of object")
        << QByteArray(R"([{"firstLaunchDate":0,"hasResponded":false,"dismissCount":0}])");
    QTest::newRow("not JSON") << QByteArray("firstLaunchDate=0");
}

void TestSettingsRecords::feedbackStateDamaged() {
    QFETCH(QByteArray, json);
    QCOMPARE(decodeAppFeedbackState(json), std::nullopt);
}

// --- watchlist ---

void TestSettingsRecords::watchlistMinimalItem() {
    const auto items = decodeWatchlistItemList(R"([{"id":206,"name":"Xanax"}])");
    QVERIFY(items);
    QCOMPARE(items->size(), 1);
    const WatchlistItem &item = items->first();
    QCOMPARE(item.id, 206);
    QCOMPARE(item.name, QStringLiteral("Xanax"));
    QCOMPARE(item.lowestPrice, 0);
    QCOMPARE(item.lowestPriceQuantity, 0);
    QCOMPARE(item.secondLowestPrice, 0);
    QCOMPARE(item.lastUpdated, std::nullopt);
    QCOMPARE(item.error, std::nullopt);
    QVERIFY(item.isLoading());
}

void TestSettingsRecords::watchlistNullsReadAsZero() {
    const auto items = decodeWatchlistItemList(
        R"([{"id":1,"name":"A","lowestPrice":null,"lowestPriceQuantity":null,)"
        R"("secondLowestPrice":null,"lastUpdated":null,"error":null}])");
    QVERIFY(items);
    const WatchlistItem expected{1, QStringLiteral("A"), 0, 0, 0, std::nullopt, std::nullopt};
    QCOMPARE(items->first(), expected);
}

void TestSettingsRecords::watchlistRoundTrip() {
    const QList<WatchlistItem> items{
        {206, QStringLiteral("Xanax"), 830000, 12, 835000, utc(2024, 6, 1, 9, 30, 15, 42),
         std::nullopt},
        {1, QStringLiteral("Hammer"), 0, 0, 0, std::nullopt, QStringLiteral("No listings")},
    };
    const auto decoded = decodeWatchlistItemList(encodeWatchlistItemList(items));
    QVERIFY(decoded);
    QCOMPARE(*decoded, items);
}

void TestSettingsRecords::watchlistOmitsAbsentValues() {
    const WatchlistItem item{3, QStringLiteral("Knife"), 10, 1, 20, std::nullopt, std::nullopt};
    QCOMPARE(sortedKeys(onlyObjectOf(encodeWatchlistItemList({item}))),
             (QStringList{QStringLiteral("id"), QStringLiteral("lowestPrice"),
                          QStringLiteral("lowestPriceQuantity"), QStringLiteral("name"),
                          QStringLiteral("secondLowestPrice")}));

    WatchlistItem full = item;
    full.lastUpdated = utc(2001, 1, 1, 0, 0, 10);
    full.error = QStringLiteral("Timed out");
    const QJsonObject object = onlyObjectOf(encodeWatchlistItemList({full}));
    QCOMPARE(object.value(QLatin1String("lastUpdated")).toDouble(), 10.0);
    QCOMPARE(object.value(QLatin1String("error")).toString(), QStringLiteral("Timed out"));
}

void TestSettingsRecords::watchlistDamaged_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("id as text") << QByteArray(R"([{"id":"206","name":"Xanax"}])");
    QTest::newRow("name missing") << QByteArray(R"([{"id":206}])");
    QTest::newRow("price as text")
        << QByteArray(R"([{"id":206,"name":"Xanax","lowestPrice":"830000"}])");
    QTest::newRow("price with fraction")
        << QByteArray(R"([{"id":206,"name":"Xanax","secondLowestPrice":1.25}])");
    QTest::newRow("error as number") << QByteArray(R"([{"id":206,"name":"Xanax","error":404}])");
    QTest::newRow("lastUpdated as text")
        << QByteArray(R"([{"id":206,"name":"Xanax","lastUpdated":"now"}])");
}

void TestSettingsRecords::watchlistDamaged() {
    QFETCH(QByteArray, json);
    QCOMPARE(decodeWatchlistItemList(json), std::nullopt);
}

void TestSettingsRecords::priceDifference_data() {
    QTest::addColumn<qint64>("lowest");
    QTest::addColumn<qint64>("second");
    QTest::addColumn<qint64>("difference");

    QTest::newRow("no second price") << qint64(100) << qint64(0) << qint64(0);
    QTest::newRow("second higher") << qint64(100) << qint64(150) << qint64(50);
    QTest::newRow("second lower") << qint64(150) << qint64(100) << qint64(-50);
    QTest::newRow("no lowest price") << qint64(0) << qint64(150) << qint64(0);
    QTest::newRow("negative lowest") << qint64(-10) << qint64(150) << qint64(0);
}

void TestSettingsRecords::priceDifference() {
    QFETCH(qint64, lowest);
    QFETCH(qint64, second);
    QFETCH(qint64, difference);
    const WatchlistItem item{1, QStringLiteral("A"), lowest, 1, second, std::nullopt, std::nullopt};
    QCOMPARE(item.priceDifference(), difference);
}

void TestSettingsRecords::isLoading_data() {
    QTest::addColumn<qint64>("lowest");
    QTest::addColumn<std::optional<QString>>("error");
    QTest::addColumn<bool>("loading");

    QTest::newRow("nothing yet") << qint64(0) << std::optional<QString>() << true;
    QTest::newRow("failed") << qint64(0) << std::optional(QStringLiteral("No listings")) << false;
    QTest::newRow("priced") << qint64(100) << std::optional<QString>() << false;
    QTest::newRow("priced, then failed")
        << qint64(100) << std::optional(QStringLiteral("Timed out")) << false;
}

void TestSettingsRecords::isLoading() {
    QFETCH(qint64, lowest);
    QFETCH(std::optional<QString>, error);
    QFETCH(bool, loading);
    const WatchlistItem item{1, QStringLiteral("A"), lowest, 0, 0, std::nullopt, error};
    QCOMPARE(item.isLoading(), loading);
}

QTEST_GUILESS_MAIN(TestSettingsRecords)
#include "tst_settingsrecords.moc"
