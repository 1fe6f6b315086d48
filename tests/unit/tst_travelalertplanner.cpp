/*
 * Checks which landing alerts are planned for a flight, and how the time before landing is worded.
 * Small builders create flights, settings and expected alerts around one fixed moment, which is
 * also handed to the planner as the current time. The table rows cover the choice and order of
 * alerts, a separate test probes the cut-off at millisecond precision, and the last one checks the
 * wording alone.
 */
#include "core/state/travelalertplanner.h"

#include <QTest>

#include <limits>

using namespace quillmere;

using Alerts = QList<quillmere::PlannedAlert>;
using Settings = QList<quillmere::TravelNotificationSetting>;

// Test columns pass their values through Qt's meta-type system, so the types used in addColumn and
// QFETCH have to be known to it.
Q_DECLARE_METATYPE(quillmere::Travel)
Q_DECLARE_METATYPE(Alerts)
Q_DECLARE_METATYPE(Settings)

namespace {

// A fixed UTC moment keeps the results independent of the machine's clock and time zone.
const QDateTime now(QDate(2024, 7, 1), QTime(9, 0), Qt::UTC);

// A flight landing `inSeconds` from now, as the game reports it.
Travel flight(std::optional<QString> destination, qint64 inSeconds, bool withTimestamp = true) {
    Travel t;
    t.destination = std::move(destination);
    t.timeLeft = inSeconds;
    // Without a timestamp, timeLeft is still set. That lets a row show that a remaining time alone
    // produces no alert.
    if (withTimestamp)
        t.timestamp = now.toSecsSinceEpoch() + inSeconds;
    t.departed = now.toSecsSinceEpoch() - 600;
    return t;
}

// Starts from the built-in settings and switches on just the listed ids. The result keeps the
// order of the defaults, not of the list; an id that matches nothing is ignored, and an empty list
// switches everything off.
Settings enabling(std::initializer_list<const char *> ids) {
    Settings settings = TravelNotificationSetting::defaults();
    for (auto &setting : settings) {
        setting.enabled = false;
        for (const char *id : ids)
            setting.enabled = setting.enabled || setting.id == QLatin1String(id);
    }
    return settings;
}

// The offset counts from now, not back from landing: a flight landing in 300 seconds with a
// 60-second warning needs 240 here.
PlannedAlert alert(const char *body, qint64 secondsFromNow, const char *identifier) {
    return {QStringLiteral("Landing Soon!"), QString::fromUtf8(body), now.addSecs(secondsFromNow),
            QLatin1String(identifier)};
}

// Turns alerts into text lines so that a failed comparison can print what differs. Milliseconds
// are included so that a small shift in time shows up.
QStringList describe(const Alerts &alerts) {
    QStringList lines;
    for (const auto &a : alerts)
        lines.append(QStringLiteral("%1 | %2 | %3 | %4")
                         .arg(a.identifier, a.title, a.body, a.at.toString(Qt::ISODateWithMs)));
    return lines;
}

} // namespace

class TestTravelAlertPlanner final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plan_data();
    void plan();
    void onlyFutureAlerts();
    void timeText_data();
    void timeText();
};

void TestTravelAlertPlanner::plan_data() {
    QTest::addColumn<Travel>("travel");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<Alerts>("expected");

    const Settings defaults = TravelNotificationSetting::defaults();

    QTest::newRow("built-in settings, landing in 5 minutes")
        << flight(QStringLiteral("Mexico"), 300) << defaults
        << Alerts{alert("You will arrive in Mexico in 1 minute", 240, "travel_1min_alert")};
    QTest::newRow("landing in 45 seconds")
        << flight(QStringLiteral("Mexico"), 45) << defaults << Alerts{};
    QTest::newRow("two alerts, in settings order")
        << flight(QStringLiteral("Argentina"), 600) << enabling({"travel_2min", "travel_1min"})
        << Alerts{alert("You will arrive in Argentina in 2 minutes", 480, "travel_2min_alert"),
                  alert("You will arrive in Argentina in 1 minute", 540, "travel_1min_alert")};
    // Landing in 45 seconds puts the alerts at -75, -15, 15 and 35 seconds from now, so only the
    // last two remain.
    QTest::newRow("all four, two already passed")
        << flight(QStringLiteral("Canada"), 45)
        << enabling({"travel_2min", "travel_1min", "travel_30sec", "travel_10sec"})
        << Alerts{alert("You will arrive in Canada in 30 seconds", 15, "travel_30sec_alert"),
                  alert("You will arrive in Canada in 10 seconds", 35, "travel_10sec_alert")};
    QTest::newRow("no destination")
        << flight(std::nullopt, 300) << defaults
        << Alerts{
               alert("You will arrive in your destination in 1 minute", 240, "travel_1min_alert")};
    QTest::newRow("all switched off")
        << flight(QStringLiteral("Mexico"), 3000) << enabling({}) << Alerts{};
    QTest::newRow("no landing time")
        << flight(QStringLiteral("Mexico"), 300, false) << defaults << Alerts{};
    QTest::newRow("not flying") << flight(QStringLiteral("Mexico"), 0) << defaults << Alerts{};
    // The alert would fall at 60 - 60 = 0 seconds from now, which no longer counts as future. The
    // next row, one second later, is the first to give an alert.
    QTest::newRow("alert due right now")
        << flight(QStringLiteral("Mexico"), 60) << defaults << Alerts{};
    QTest::newRow("alert due in one second")
        << flight(QStringLiteral("Mexico"), 61) << defaults
        << Alerts{alert("You will arrive in Mexico in 1 minute", 1, "travel_1min_alert")};
    // Shows that the planner is not tied to the built-in ids: 4000 - 3600 = 400 seconds from now,
    // 3600 seconds read as 60 minutes, and the identifier is the setting's id plus _alert.
    QTest::newRow("hand-made setting")
        << flight(QStringLiteral("Japan"), 4000) << Settings{{QStringLiteral("custom"), 3600, true}}
        << Alerts{alert("You will arrive in Japan in 60 minutes", 400, "custom_alert")};
    // Subtracting the smallest qint64 from a positive timestamp goes beyond the type's range, and
    // the largest leads to a moment too far back to count in milliseconds. Both must yield no
    // alert.
    QTest::newRow("setting too far out to fit")
        << flight(QStringLiteral("Japan"), 4000)
        << Settings{{QStringLiteral("huge"), std::numeric_limits<qint64>::max(), true},
                    {QStringLiteral("tiny"), std::numeric_limits<qint64>::min(), true}}
        << Alerts{};
}

void TestTravelAlertPlanner::plan() {
    QFETCH(Travel, travel);
    QFETCH(Settings, settings);
    QFETCH(Alerts, expected);

    const Alerts alerts = planTravelAlerts(travel, settings, now);
    QCOMPARE(describe(alerts), describe(expected));
    // The text comparison comes first because it gives the more useful failure message; this one
    // then compares the alerts themselves.
    QVERIFY(alerts == expected);
}

// An alert that falls even a fraction of a second before now has passed.
void TestTravelAlertPlanner::onlyFutureAlerts() {
    // Landing in 60 seconds puts the one-minute alert exactly at now, so moving the planner's
    // clock by one millisecond either way decides whether it is kept.
    const Travel travel = flight(QStringLiteral("Mexico"), 60);
    const Settings defaults = TravelNotificationSetting::defaults();
    QCOMPARE(planTravelAlerts(travel, defaults, now.addMSecs(1)).size(), 0);
    const Alerts early = planTravelAlerts(travel, defaults, now.addMSecs(-1));
    QCOMPARE(early.size(), 1);
    // The alert time follows from the landing time, so the earlier clock must not shift it.
    QCOMPARE(early.first().at, now);
}

// From 60 seconds up the text uses whole minutes, rounded down: 119 gives 1 minute and 150 gives
// 2. Below 60 it counts seconds, so 59 and 60 sit on either side of the switch.
void TestTravelAlertPlanner::timeText_data() {
    QTest::addColumn<qint64>("secondsBefore");
    QTest::addColumn<QString>("text");

    QTest::newRow("60") << qint64(60) << QStringLiteral("1 minute");
    QTest::newRow("90") << qint64(90) << QStringLiteral("1 minute");
    QTest::newRow("119") << qint64(119) << QStringLiteral("1 minute");
    QTest::newRow("120") << qint64(120) << QStringLiteral("2 minutes");
    QTest::newRow("150") << qint64(150) << QStringLiteral("2 minutes");
    QTest::newRow("59") << qint64(59) << QStringLiteral("59 seconds");
    QTest::newRow("30") << qint64(30) << QStringLiteral("30 seconds");
    QTest::newRow("1") << qint64(1) << QStringLiteral("1 seconds");
}

void TestTravelAlertPlanner::timeText() {
    QFETCH(qint64, secondsBefore);
    QFETCH(QString, text);
    QCOMPARE(travelAlertTimeText(secondsBefore), text);
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestTravelAlertPlanner)
#include "tst_travelalertplanner.moc"
