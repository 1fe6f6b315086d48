#include "core/model/githubrelease.h"
#include "core/model/torndestination.h"

#include <QTest>

#include <initializer_list>
#include <vector>

using namespace quillmere;

Q_DECLARE_METATYPE(quillmere::TornDestination)

namespace {

QString codePoints(std::initializer_list<char32_t> points) {
    const std::vector<char32_t> list(points);
    return QString::fromUcs4(list.data(), qsizetype(list.size()));
}

} // namespace

class TestDestinationsRelease final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void destinations_data();
    void destinations();
    void destinationFromText_data();
    void destinationFromText();

    void decodeRelease();
    void decodeReleaseFails_data();
    void decodeReleaseFails();
    void versionGreaterThan_data();
    void versionGreaterThan();
    void latestVersionFromTag_data();
    void latestVersionFromTag();
    void updateDecision_data();
    void updateDecision();
};

void TestDestinationsRelease::destinations_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<TornDestination>("destination");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("formatted");

    const auto row = [](int index, TornDestination d, const char *text, char32_t a, char32_t b,
                        int minutes, const char *formatted) {
        QTest::newRow(text) << index << d << QString::fromUtf8(text) << codePoints({a, b})
                            << minutes << QString::fromUtf8(formatted);
    };
    // Regional indicator letters: A = U+1F1E6 ... Z = U+1F1FF.
    row(0, TornDestination::mexico, "Mexico", 0x1F1F2, 0x1F1FD, 26, "26m");
    row(1, TornDestination::caymanIslands, "Cayman Islands", 0x1F1F0, 0x1F1FE, 35, "35m");
    row(2, TornDestination::canada, "Canada", 0x1F1E8, 0x1F1E6, 41, "41m");
    row(3, TornDestination::hawaii, "Hawaii", 0x1F1FA, 0x1F1F8, 134, "2h 14m");
    row(4, TornDestination::unitedKingdom, "United Kingdom", 0x1F1EC, 0x1F1E7, 159, "2h 39m");
    row(5, TornDestination::argentina, "Argentina", 0x1F1E6, 0x1F1F7, 167, "2h 47m");
    row(6, TornDestination::switzerland, "Switzerland", 0x1F1E8, 0x1F1ED, 175, "2h 55m");
    row(7, TornDestination::japan, "Japan", 0x1F1EF, 0x1F1F5, 225, "3h 45m");
    row(8, TornDestination::china, "China", 0x1F1E8, 0x1F1F3, 242, "4h 2m");
    row(9, TornDestination::uae, "UAE", 0x1F1E6, 0x1F1EA, 271, "4h 31m");
    row(10, TornDestination::southAfrica, "South Africa", 0x1F1FF, 0x1F1E6, 297, "4h 57m");
}

void TestDestinationsRelease::destinations() {
    QFETCH(int, index);
    QFETCH(TornDestination, destination);
    QFETCH(QString, text);
    QFETCH(QString, flag);
    QFETCH(int, minutes);
    QFETCH(QString, formatted);

    QCOMPARE(allTornDestinations.size(), std::size_t(11));
    QVERIFY(allTornDestinations.at(std::size_t(index)) == destination);
    QCOMPARE(toString(destination), text);
    QCOMPARE(quillmere::flag(destination), flag);
    QCOMPARE(flightTimeMinutes(destination), minutes);
    QCOMPARE(flightTimeFormatted(destination), formatted);
}

void TestDestinationsRelease::destinationFromText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("known");

    QTest::newRow("exact") << QStringLiteral("Cayman Islands") << true;
    QTest::newRow("lower case") << QStringLiteral("cayman islands") << false;
    QTest::newRow("home") << QStringLiteral("Torn") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestDestinationsRelease::destinationFromText() {
    QFETCH(QString, text);
    QFETCH(bool, known);
    const auto destination = tornDestinationFromString(text);
    QCOMPARE(destination.has_value(), known);
    if (known)
        QCOMPARE(toString(*destination), text);
}

void TestDestinationsRelease::decodeRelease() {
    QString error = QStringLiteral("untouched");
    const auto release = decodeGitHubRelease(
        R"({"tag_name":"v1.5.0","html_url":"https://example.invalid/releases/v1.5.0",)"
        R"("body":"Fixes","draft":false,"assets":[],"author":{"login":"x"}})",
        &error);
    QVERIFY(release);
    QCOMPARE(*release, (GitHubRelease{QStringLiteral("v1.5.0"),
                                      QStringLiteral("https://example.invalid/releases/v1.5.0"),
                                      QStringLiteral("Fixes")}));
}

void TestDestinationsRelease::decodeReleaseFails_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("mentions");

    QTest::newRow("notes null") << QByteArray(
                                       R"({"tag_name":"v1","html_url":"https://x/","body":null})")
                                << QStringLiteral("body");
    QTest::newRow("notes missing")
        << QByteArray(R"({"tag_name":"v1","html_url":"https://x/"})") << QStringLiteral("body");
    QTest::newRow("tag as number")
        << QByteArray(R"({"tag_name":1.5,"html_url":"https://x/","body":""})")
        << QStringLiteral("tag_name");
    QTest::newRow("page as list") << QByteArray(
                                         R"({"tag_name":"v1","html_url":["https://x/"],"body":""})")
                                  << QStringLiteral("html_url");
    QTest::newRow("list of releases")
        << QByteArray(R"([{"tag_name":"v1","html_url":"https://x/","body":""}])")
        << QStringLiteral("object");
    QTest::newRow("not JSON") << QByteArray("<html>rate limited</html>") << QStringLiteral("JSON");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("JSON");
}

void TestDestinationsRelease::decodeReleaseFails() {
    QFETCH(QByteArray, json);
    QFETCH(QString, mentions);

    QString error;
    QCOMPARE(decodeGitHubRelease(json, &error), std::nullopt);
    QVERIFY2(error.contains(mentions), qPrintable(error));
    // Without somewhere to put the reason it still fails, and does not crash.
    QCOMPARE(decodeGitHubRelease(json), std::nullopt);
}

void TestDestinationsRelease::versionGreaterThan_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("greater");

    const auto row = [](const char *a, const char *b, bool greater) {
        QTest::addRow("%s > %s", a, b) << QString::fromUtf8(a) << QString::fromUtf8(b) << greater;
    };
    row("1.5.0", "1.4.2", true);
    row("1.4.2", "1.5.0", false);
    row("1.4.2", "1.4.2", false);
    row("1.2", "1.2.0", false);
    row("1.2.0", "1.2", false);
    row("1.2.1", "1.2", true);
    row("1.10", "1.9", true);
    row("1.9", "1.10", false);
    row("2", "1.99.99", true);
    row("1..3", "1.2", true);          // empty piece dropped: 1, 3
    row("1.2.3-beta", "1.2.2", false); // 1, 2 against 1, 2, 2
    row("2.0rc1.5", "2.4", true);      // 2, 5
    row("V2.0.0", "1.4.2", false);     // 0, 0
    row("", "", false);
    row("", "0.0", false);
    row("0.1", "", true);
    row("+2", "1", true);
    row("1.-1", "1", false);
    row("1. 2", "1.1", false);                   // " 2" is not a whole number
    row("99999999999999999999.1", "1.5", false); // too large: dropped, leaving 1
    row("1.2", "1.+", true);                     // a sign alone is no number
    row("\u0661", "0", false);                   // an Arabic-Indic digit is not a decimal piece
}

void TestDestinationsRelease::versionGreaterThan() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, greater);
    QCOMPARE(isVersionGreaterThan(a, b), greater);
}

void TestDestinationsRelease::latestVersionFromTag_data() {
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("version");

    QTest::newRow("leading v") << QStringLiteral("v1.5.0") << QStringLiteral("1.5.0");
    QTest::newRow("capital V kept") << QStringLiteral("V2.0.0") << QStringLiteral("V2.0.0");
    QTest::newRow("every v") << QStringLiteral("v1.2-dev") << QStringLiteral("1.2-de");
    QTest::newRow("plain") << QStringLiteral("1.4.2") << QStringLiteral("1.4.2");
}

void TestDestinationsRelease::latestVersionFromTag() {
    QFETCH(QString, tag);
    QFETCH(QString, version);
    QCOMPARE(quillmere::latestVersionFromTag(tag), version);
}

void TestDestinationsRelease::updateDecision_data() {
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("running");
    QTest::addColumn<bool>("newer");

    QTest::newRow("newer release") << QStringLiteral("v1.5.0") << QStringLiteral("1.4.2") << true;
    QTest::newRow("same release") << QStringLiteral("v1.4.2") << QStringLiteral("1.4.2") << false;
    QTest::newRow("capital V") << QStringLiteral("V2.0.0") << QStringLiteral("1.4.2") << false;
}

void TestDestinationsRelease::updateDecision() {
    QFETCH(QString, tag);
    QFETCH(QString, running);
    QFETCH(bool, newer);
    QCOMPARE(isVersionGreaterThan(quillmere::latestVersionFromTag(tag), running), newer);
}

QTEST_GUILESS_MAIN(TestDestinationsRelease)
#include "tst_destinations_release.moc"
