#include "core/state/menubarlabel.h"

#include <QTest>

#include <initializer_list>
#include <vector>

using namespace quillmere;

Q_DECLARE_METATYPE(std::optional<quillmere::TornResponse>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

QString codePoints(std::initializer_list<char32_t> points) {
    const std::vector<char32_t> list(points);
    return QString::fromUcs4(list.data(), qsizetype(list.size()));
}

const QString plane = codePoints({0x2708, 0xFE0F});
const QString globeEmoji = codePoints({0x1F30D});
const QString mexicoFlag = codePoints({0x1F1F2, 0x1F1FD});
const QString japanFlag = codePoints({0x1F1EF, 0x1F1F5});
const QString usFlag = codePoints({0x1F1FA, 0x1F1F8});

Bar bar(qint64 current, qint64 maximum) {
    Bar b;
    b.current = current;
    b.maximum = maximum;
    return b;
}

// A reply with all four bars and the given energy.
TornResponse withEnergy(qint64 current, qint64 maximum) {
    TornResponse r;
    r.energy = bar(current, maximum);
    r.nerve = bar(10, 60);
    r.happy = bar(1000, 5000);
    r.life = bar(500, 500);
    return r;
}

TornResponse withTravel(TornResponse r, std::optional<QString> destination,
                        std::optional<qint64> timeLeft) {
    Travel t;
    t.destination = std::move(destination);
    t.timeLeft = timeLeft;
    r.travel = t;
    return r;
}

} // namespace

class TestMenuBarLabel final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Landing times read the same wherever the test runs.
    void initTestCase() { qputenv("TZ", "UTC"); }
    void content_data();
    void content();
    void flag_data();
    void flag();
    void shortTime_data();
    void shortTime();
    void toolTip_data();
    void toolTip();
    void labelBesideTheIcon_data();
    void labelBesideTheIcon();
    void spokenText_data();
    void spokenText();
};

void TestMenuBarLabel::content_data() {
    QTest::addColumn<std::optional<TornResponse>>("data");
    QTest::addColumn<std::optional<QString>>("errorMsg");
    QTest::addColumn<qint64>("secondsRemaining");
    QTest::addColumn<std::optional<QString>>("text");
    QTest::addColumn<std::optional<QString>>("symbol");

    const std::optional<QString> noError;
    const std::optional<QString> none;
    const auto some = [](const char *s) { return std::optional(QString::fromLatin1(s)); };
    const auto text = [](const QString &s) { return std::optional(s); };
    const TornResponse halfEnergy = withEnergy(50, 100);
    const TornResponse fullEnergy = withEnergy(100, 100);

    QTest::newRow("flying to Mexico")
        << std::optional(withTravel(halfEnergy, QStringLiteral("Mexico"), 754)) << noError
        << qint64(754) << text(plane + mexicoFlag + QStringLiteral("12:34")) << none;
    QTest::newRow("countdown reached zero before the next poll")
        << std::optional(withTravel(halfEnergy, QStringLiteral("Japan"), 20)) << noError
        << qint64(0) << text(plane + japanFlag + QStringLiteral("0:00")) << none;
    QTest::newRow("flying, no destination")
        << std::optional(withTravel(halfEnergy, std::nullopt, 300)) << noError << qint64(125)
        << text(plane + globeEmoji + QStringLiteral("2:05")) << none;
    QTest::newRow("flying, destination in capitals")
        << std::optional(withTravel(halfEnergy, QStringLiteral("MEXICO"), 300)) << noError
        << qint64(3600) << text(plane + mexicoFlag + QStringLiteral("1:00:00")) << none;
    QTest::newRow("flying beats a present error")
        << std::optional(withTravel(fullEnergy, QStringLiteral("Torn"), 60))
        << some("Network error: x") << qint64(59) << text(plane + usFlag + QStringLiteral("0:59"))
        << none;
    QTest::newRow("flying without bars")
        << std::optional(withTravel(TornResponse{}, QStringLiteral("Japan"), 10)) << noError
        << qint64(3599) << text(plane + japanFlag + QStringLiteral("59:59")) << none;

    QTest::newRow("no data") << std::optional<TornResponse>() << noError << qint64(0) << none
                             << some("bolt");
    QTest::newRow("no data, error") << std::optional<TornResponse>() << some("Invalid API Key")
                                    << qint64(0) << none << some("exclamationmark.triangle.fill");
    QTest::newRow("empty error text still counts")
        << std::optional(halfEnergy) << std::optional(QString()) << qint64(0) << none
        << some("exclamationmark.triangle.fill");
    QTest::newRow("error outranks abroad")
        << std::optional(withTravel(fullEnergy, QStringLiteral("Mexico"), 0))
        << some("HTTP Error: 500") << qint64(0) << none << some("exclamationmark.triangle.fill");
    QTest::newRow("abroad") << std::optional(withTravel(fullEnergy, QStringLiteral("Mexico"), 0))
                            << noError << qint64(0) << none << some("globe");
    QTest::newRow("lower-case torn is abroad")
        << std::optional(withTravel(halfEnergy, QStringLiteral("torn"), 0)) << noError << qint64(0)
        << none << some("globe");
    QTest::newRow("abroad without bars")
        << std::optional(withTravel(TornResponse{}, QStringLiteral("Canada"), 0)) << noError
        << qint64(0) << none << some("globe");
    QTest::newRow("home, energy full")
        << std::optional(withTravel(fullEnergy, QStringLiteral("Torn"), 0)) << noError << qint64(0)
        << none << some("bolt.fill");
    QTest::newRow("home, energy not full")
        << std::optional(withTravel(halfEnergy, QStringLiteral("Torn"), 0)) << noError << qint64(0)
        << none << some("bolt");
    QTest::newRow("destination without time left is not abroad")
        << std::optional(withTravel(halfEnergy, QStringLiteral("Mexico"), std::nullopt)) << noError
        << qint64(0) << none << some("bolt");
    QTest::newRow("negative time left is neither flying nor abroad")
        << std::optional(withTravel(fullEnergy, QStringLiteral("Mexico"), -5)) << noError
        << qint64(30) << none << some("bolt.fill");
    QTest::newRow("energy above maximum counts as full")
        << std::optional(withEnergy(150, 100)) << noError << qint64(0) << none << some("bolt.fill");
    QTest::newRow("energy one below maximum")
        << std::optional(withEnergy(99, 100)) << noError << qint64(0) << none << some("bolt");

    TornResponse missingLife = fullEnergy;
    missingLife.life.reset();
    QTest::newRow("a missing bar hides full energy")
        << std::optional(missingLife) << noError << qint64(0) << none << some("bolt");
}

void TestMenuBarLabel::content() {
    QFETCH(std::optional<TornResponse>, data);
    QFETCH(std::optional<QString>, errorMsg);
    QFETCH(qint64, secondsRemaining);
    QFETCH(std::optional<QString>, text);
    QFETCH(std::optional<QString>, symbol);

    const MenuBarContent content = menuBarContent(data, errorMsg, secondsRemaining);
    QCOMPARE(content.text, text);
    QCOMPARE(content.symbol, symbol);
    QVERIFY(content.text.has_value() != content.symbol.has_value());
    if (symbol)
        QCOMPARE(menuBarIcon(data, errorMsg), *symbol);
}

void TestMenuBarLabel::flag_data() {
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("flag");

    const auto row = [](const char *name, std::initializer_list<char32_t> flag) {
        QTest::newRow(name) << QString::fromUtf8(name) << codePoints(flag);
    };
    row("Mexico", {0x1F1F2, 0x1F1FD});
    row("Cayman Islands", {0x1F1F0, 0x1F1FE});
    row("Canada", {0x1F1E8, 0x1F1E6});
    row("Hawaii", {0x1F1FA, 0x1F1F8});
    row("United Kingdom", {0x1F1EC, 0x1F1E7});
    row("Argentina", {0x1F1E6, 0x1F1F7});
    row("Switzerland", {0x1F1E8, 0x1F1ED});
    row("Japan", {0x1F1EF, 0x1F1F5});
    row("China", {0x1F1E8, 0x1F1F3});
    row("UAE", {0x1F1E6, 0x1F1EA});
    row("South Africa", {0x1F1FF, 0x1F1E6});
    row("Torn", {0x1F1FA, 0x1F1F8});
    row("cAyMaN iSlAnDs", {0x1F1F0, 0x1F1FE});
    row("Mexico City", {0x1F30D});
    row("United Arab Emirates", {0x1F30D});
    row(" Mexico", {0x1F30D});
    row("?", {0x1F30D});
    row("", {0x1F30D});
}

void TestMenuBarLabel::flag() {
    QFETCH(QString, destination);
    QFETCH(QString, flag);
    QCOMPARE(flagForDestination(destination), flag);
}

void TestMenuBarLabel::shortTime_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");

    QTest::newRow("negative") << qint64(-5) << QStringLiteral("0:00");
    QTest::newRow("zero") << qint64(0) << QStringLiteral("0:00");
    QTest::newRow("one second") << qint64(1) << QStringLiteral("0:01");
    QTest::newRow("59") << qint64(59) << QStringLiteral("0:59");
    QTest::newRow("754") << qint64(754) << QStringLiteral("12:34");
    QTest::newRow("3599") << qint64(3599) << QStringLiteral("59:59");
    QTest::newRow("3600") << qint64(3600) << QStringLiteral("1:00:00");
    QTest::newRow("3725") << qint64(3725) << QStringLiteral("1:02:05");
    QTest::newRow("hours not wrapped") << qint64(90061) << QStringLiteral("25:01:01");
    QTest::newRow("beyond 32 bits") << qint64(10'000'000'000LL) << QStringLiteral("2777777:46:40");
}

void TestMenuBarLabel::shortTime() {
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(formatShortTime(seconds), text);
}

void TestMenuBarLabel::toolTip_data() {
    QTest::addColumn<std::optional<TornResponse>>("data");
    QTest::addColumn<std::optional<QString>>("errorMsg");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    const std::optional<QString> noError;
    const TornResponse halfEnergy = withEnergy(75, 150);
    // 2023-11-14 22:13:20 UTC; the test runs in UTC.
    const qint64 landing = 1700000000;
    TornResponse toMexico = withTravel(halfEnergy, QStringLiteral("Mexico"), 754);
    toMexico.travel->timestamp = landing;
    TornResponse nowhere = withTravel(halfEnergy, std::nullopt, 300);

    QTest::newRow("flying: where to and when")
        << std::optional(toMexico) << noError << QStringLiteral("Flying to Mexico")
        << QStringLiteral("Lands at 22:13");
    QTest::newRow("flying through an error")
        << std::optional(toMexico) << std::optional(QStringLiteral("HTTP Error: 502"))
        << QStringLiteral("Flying to Mexico")
        << QStringLiteral("Lands at 22:13\nError: HTTP Error: 502");
    QTest::newRow("flying through an error, no landing time")
        << std::optional(nowhere) << std::optional(QStringLiteral("HTTP Error: 500"))
        << QStringLiteral("Flying to Unknown") << QStringLiteral("Error: HTTP Error: 500");
    QTest::newRow("flying, no destination or landing time")
        << std::optional(nowhere) << noError << QStringLiteral("Flying to Unknown") << QString();
    QTest::newRow("landed abroad")
        << std::optional(withTravel(halfEnergy, QStringLiteral("Japan"), 0)) << noError
        << QStringLiteral("Quillmere") << QString();
    QTest::newRow("an error at home")
        << std::optional(halfEnergy) << std::optional(QStringLiteral("Invalid API Key"))
        << QStringLiteral("Quillmere") << QStringLiteral("Error: Invalid API Key");
    QTest::newRow("an error abroad")
        << std::optional(withTravel(halfEnergy, QStringLiteral("Japan"), 0))
        << std::optional(QStringLiteral("Network error: timed out")) << QStringLiteral("Quillmere")
        << QStringLiteral("Error: Network error: timed out");
    QTest::newRow("no data yet") << std::optional<TornResponse>() << noError
                                 << QStringLiteral("Quillmere") << QString();
}

void TestMenuBarLabel::toolTip() {
    QFETCH(std::optional<TornResponse>, data);
    QFETCH(std::optional<QString>, errorMsg);
    QFETCH(QString, title);
    QFETCH(QString, description);
    const TrayToolTip tip =
        trayToolTip(data, errorMsg, QLocale(QLocale::English, QLocale::UnitedKingdom));
    QCOMPARE(tip.title, title);
    QCOMPARE(tip.description, description);
    QCOMPARE(tip.text(), description.isEmpty() ? title : title + QLatin1Char('\n') + description);
}

void TestMenuBarLabel::labelBesideTheIcon_data() {
    QTest::addColumn<QString>("menuBarText");
    QTest::addColumn<QString>("label");
    QTest::newRow("flying") << QStringLiteral("✈️🇲🇽10:53") << QStringLiteral("🇲🇽10:53");
    QTest::newRow("no destination") << QStringLiteral("✈️🌍0:00") << QStringLiteral("🌍0:00");
    QTest::newRow("plane without selector")
        << QStringLiteral("\u2708🇯🇵1:00:00") << QStringLiteral("\u2708🇯🇵1:00:00");
    QTest::newRow("no plane") << QStringLiteral("🇲🇽10:53") << QStringLiteral("🇲🇽10:53");
    QTest::newRow("empty") << QString() << QString();
}

void TestMenuBarLabel::labelBesideTheIcon() {
    QFETCH(QString, menuBarText);
    QFETCH(QString, label);
    QCOMPARE(labelBesideIcon(menuBarText), label);
}

void TestMenuBarLabel::spokenText_data() {
    QTest::addColumn<std::optional<TornResponse>>("data");
    QTest::addColumn<qint64>("secondsLeft");
    QTest::addColumn<QString>("spoken");
    const TornResponse halfEnergy = withEnergy(75, 150);
    const auto flying = [&halfEnergy](const char *to) {
        return std::optional(withTravel(
            halfEnergy, to ? std::optional(QString::fromLatin1(to)) : std::nullopt, 754));
    };
    QTest::newRow("no data") << std::optional<TornResponse>() << qint64(0)
                             << QStringLiteral("Quillmere");
    QTest::newRow("at home") << std::optional(halfEnergy) << qint64(0)
                             << QStringLiteral("Quillmere");
    QTest::newRow("abroad") << std::optional(withTravel(halfEnergy, QStringLiteral("Japan"), 0))
                            << qint64(0) << QStringLiteral("Quillmere");
    QTest::newRow("12:34") << flying("Mexico") << qint64(754)
                           << QStringLiteral("Flying to Mexico, 12 minutes left");
    QTest::newRow("one minute") << flying("Mexico") << qint64(119)
                                << QStringLiteral("Flying to Mexico, 1 minute left");
    QTest::newRow("under a minute") << flying("Canada") << qint64(59)
                                    << QStringLiteral("Flying to Canada, less than a minute left");
    QTest::newRow("landing") << flying("Canada") << qint64(0)
                             << QStringLiteral("Flying to Canada, less than a minute left");
    QTest::newRow("hours") << flying("China") << qint64(2 * 3600 + 60 + 5)
                           << QStringLiteral("Flying to China, 2 hours 1 minute left");
    QTest::newRow("whole hour") << flying("UAE") << qint64(3600 + 30)
                                << QStringLiteral("Flying to UAE, 1 hour left");
    QTest::newRow("no destination")
        << flying(nullptr) << qint64(300) << QStringLiteral("Flying to Unknown, 5 minutes left");
}

void TestMenuBarLabel::spokenText() {
    QFETCH(std::optional<TornResponse>, data);
    QFETCH(qint64, secondsLeft);
    QFETCH(QString, spoken);
    QCOMPARE(spokenTrayText(data, secondsLeft), spoken);
}

QTEST_GUILESS_MAIN(TestMenuBarLabel)
#include "tst_menubarlabel.moc"
