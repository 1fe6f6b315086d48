/*
 * Checks the links built from a site root, comparing each encoded URL with the exact text
 * expected. A table of member-function pointers connects page names to methods, so the data-driven
 * tests can pick a page from a row and call it on a site built in the test. Pages that take ids
 * are called directly. The remaining tests feed in relative or malformed input and expect an empty
 * optional instead of a URL.
 */
#include "core/api/tornsite.h"

#include <QTest>

#include <map>

using namespace quillmere;

namespace {

using Page = std::optional<QUrl> (TornSite::*)() const;

// Every page without a parameter, by the name the rows use.
const std::map<QString, Page> &pages() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // Each key must match the name in the test rows exactly, because the tests look it up with
    // at(), which throws on an unknown name.
    static const std::map<QString, Page> table{
        {QStringLiteral("home"), &TornSite::home},
        {QStringLiteral("items"), &TornSite::items},
        {QStringLiteral("gym"), &TornSite::gym},
        {QStringLiteral("crimes"), &TornSite::crimes},
        {QStringLiteral("missions"), &TornSite::missions},
        {QStringLiteral("travelAgency"), &TornSite::travelAgency},
        {QStringLiteral("hospital"), &TornSite::hospital},
        {QStringLiteral("messages"), &TornSite::messages},
        {QStringLiteral("bounties"), &TornSite::bounties},
        {QStringLiteral("attack"), &TornSite::attack},
        {QStringLiteral("sendMoney"), &TornSite::sendMoney},
        {QStringLiteral("bazaar"), &TornSite::bazaar},
        {QStringLiteral("bank"), &TornSite::bank},
        {QStringLiteral("itemMarket"), &TornSite::itemMarket},
        {QStringLiteral("pointsMarket"), &TornSite::pointsMarket},
        {QStringLiteral("points"), &TornSite::points},
        {QStringLiteral("apiKeyPreferences"), &TornSite::apiKeyPreferences},
        {QStringLiteral("apiDocumentation"), &TornSite::apiDocumentation},
        {QStringLiteral("factions"), &TornSite::factions},
        {QStringLiteral("ownFaction"), &TornSite::ownFaction},
        {QStringLiteral("factionWars"), &TornSite::factionWars},
        {QStringLiteral("factionCrimes"), &TornSite::factionCrimes},
        {QStringLiteral("factionArmoury"), &TornSite::factionArmoury},
        {QStringLiteral("factionArmouryDonations"), &TornSite::factionArmouryDonations},
    };
    return table;
}

} // namespace

// QTest runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name without that ending, which then runs once per row.
class TestTornSite : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyPage_data();
    void everyPage();
    void keepsTheEncodedRoot_data();
    void keepsTheEncodedRoot();
    void pagesWithAnId();
    void rootThatIsNotAUrlGivesNothing();
    void textThatIsNotAUrlGivesNothing();
};

void TestTornSite::everyPage_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("path");
    // The second value is what must follow the root, including any query or fragment. An empty one
    // means the page is the root itself.
    const std::pair<const char *, const char *> rows[] = {
        {"home", ""},
        {"items", "item.php"},
        {"gym", "gym.php"},
        {"crimes", "crimes.php"},
        {"missions", "missions.php"},
        {"travelAgency", "travelagency.php"},
        {"hospital", "hospitalview.php"},
        {"messages", "messages.php"},
        {"bounties", "bounties.php"},
        {"attack", "loader.php?sid=attack&user2ID="},
        {"sendMoney", "sendcash.php"},
        {"bazaar", "bazaar.php"},
        {"bank", "bank.php"},
        {"itemMarket", "page.php?sid=ItemMarket"},
        {"pointsMarket", "pmarket.php"},
        {"points", "points.php"},
        {"apiKeyPreferences", "preferences.php#tab=api"},
        {"apiDocumentation", "api.html"},
        {"factions", "factions.php"},
        {"ownFaction", "factions.php?step=your"},
        {"factionWars", "factions.php?step=your#/tab=wars"},
        {"factionCrimes", "factions.php?step=your#/tab=crimes"},
        {"factionArmoury", "factions.php?step=your#/tab=armoury"},
        {"factionArmouryDonations", "factions.php?step=your#/tab=armoury&start=0&sub=donate"},
    };
    // Equal sizes catch a page added to only one of the two tables. This relies on row names being
    // distinct, since a repeated name could hide a missing one. On failure QCOMPARE returns before
    // any row is added.
    QCOMPARE(std::size(rows), pages().size());
    for (const auto &[page, path] : rows)
        QTest::newRow(page) << QString::fromLatin1(page) << QString::fromLatin1(path);
}

void TestTornSite::everyPage() {
    QFETCH(QString, page);
    QFETCH(QString, path);
    const TornSite site{QUrl(QStringLiteral("https://www.torn.com/"))};
    const auto url = (site.*pages().at(page))();
    // QVERIFY leaves the function on an empty optional, so the dereference below is reached only
    // with a value.
    QVERIFY(url);
    // Comparing the encoded form shows whether ? and # still act as separators. Had they been
    // taken as part of the path, they would appear as %3F and %23.
    QCOMPARE(QString::fromUtf8(url->toEncoded()), QStringLiteral("https://www.torn.com/") + path);
}

void TestTornSite::keepsTheEncodedRoot_data() {
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("expected");
    // The %20 must come through unchanged, neither decoded to a space nor encoded again as %2520.
    QTest::newRow("encoded space") << "http://127.0.0.1:8080/a%20b/"
                                   << "messages"
                                   << "http://127.0.0.1:8080/a%20b/messages.php";
    QTest::newRow("no trailing slash") << "http://host/sub"
                                       << "bank"
                                       << "http://host/sub/bank.php";
    QTest::newRow("loopback with a path") << "http://127.0.0.1:9000/game/"
                                          << "travelAgency"
                                          << "http://127.0.0.1:9000/game/travelagency.php";
    QTest::newRow("fragment under a path") << "http://host/a%20b/"
                                           << "factionWars"
                                           << "http://host/a%20b/factions.php?step=your#/tab=wars";
    // Even with nothing to append, the root gains its closing slash.
    QTest::newRow("home is the root") << "http://host/sub"
                                      << "home"
                                      << "http://host/sub/";
}

void TestTornSite::keepsTheEncodedRoot() {
    QFETCH(QString, root);
    QFETCH(QString, page);
    QFETCH(QString, expected);
    const TornSite site{QUrl(root)};
    const auto url = (site.*pages().at(page))();
    QVERIFY(url);
    QCOMPARE(QString::fromUtf8(url->toEncoded()), expected);
}

void TestTornSite::pagesWithAnId() {
    const TornSite site{QUrl(QStringLiteral("http://host/a%20b/"))};
    QCOMPARE(QString::fromUtf8(site.profile(1234)->toEncoded()),
             QStringLiteral("http://host/a%20b/profiles.php?XID=1234"));
    QCOMPARE(QString::fromUtf8(site.faction(77)->toEncoded()),
             QStringLiteral("http://host/a%20b/factions.php?step=profile&ID=77"));
    // Here the id belongs in the fragment, after #, whereas the profile and faction links above
    // carry it in the query.
    QCOMPARE(QString::fromUtf8(site.company(9)->toEncoded()),
             QStringLiteral("http://host/a%20b/joblist.php#/p=corpinfo&userID=9"));
    QCOMPARE(
        QString::fromUtf8(site.marketItem(206)->toEncoded()),
        QStringLiteral("http://host/a%20b/page.php?sid=ItemMarket#/market/view=item&itemID=206"));
    // The first argument becomes f and the second t. Two different numbers make a swap visible.
    QCOMPARE(QString::fromUtf8(site.forumThread(67, 16412345)->toEncoded()),
             QStringLiteral("http://host/a%20b/forums.php#/p=threads&f=67&t=16412345"));
}

void TestTornSite::rootThatIsNotAUrlGivesNothing() {
    // QUrl accepts game/ as a valid relative reference, so a check for validity alone would let it
    // through. Both a fixed page and one with an id must come back empty.
    const TornSite relative{QUrl(QStringLiteral("game/"))};
    QVERIFY(!relative.gym());
    QVERIFY(!relative.profile(1));
}

void TestTornSite::textThatIsNotAUrlGivesNothing() {
    QVERIFY(!absoluteUrl(QString()));
    QVERIFY(!absoluteUrl(QStringLiteral("relative/page.php")));
    // A space is not allowed in a host name, so this text fails to parse although it has a scheme.
    QVERIFY(!absoluteUrl(QStringLiteral("http://bad host/")));
}

QTEST_GUILESS_MAIN(TestTornSite)
#include "tst_tornsite.moc"
