#include "core/api/tornsite.h"

#include <QTest>

using namespace quillmere;

class TestTornSite : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keepsTheEncodedRoot_data();
    void keepsTheEncodedRoot();
    void namedPages();
    void textThatIsNotAUrlGivesNothing();
};

void TestTornSite::keepsTheEncodedRoot_data() {
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "https://www.torn.com/"
                           << "gym.php"
                           << "https://www.torn.com/gym.php";
    QTest::newRow("encoded space") << "http://127.0.0.1:8080/a%20b/"
                                   << "messages.php"
                                   << "http://127.0.0.1:8080/a%20b/messages.php";
    QTest::newRow("no trailing slash") << "http://host/sub"
                                       << "bank.php"
                                       << "http://host/sub/bank.php";
    QTest::newRow("fragment") << "https://www.torn.com/"
                              << "factions.php?step=your#/tab=wars"
                              << "https://www.torn.com/factions.php?step=your#/tab=wars";
}

void TestTornSite::keepsTheEncodedRoot() {
    QFETCH(QString, root);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    const TornSite site{QUrl(root)};
    const auto url = site.page(path);
    QVERIFY(url);
    QCOMPARE(QString::fromUtf8(url->toEncoded()), expected);
}

void TestTornSite::namedPages() {
    const TornSite site{QUrl(QStringLiteral("http://host/a%20b/"))};
    QCOMPARE(QString::fromUtf8(site.profile(1234)->toEncoded()),
             QStringLiteral("http://host/a%20b/profiles.php?XID=1234"));
    QCOMPARE(
        QString::fromUtf8(site.marketItem(206)->toEncoded()),
        QStringLiteral("http://host/a%20b/page.php?sid=ItemMarket#/market/view=item&itemID=206"));
}

void TestTornSite::textThatIsNotAUrlGivesNothing() {
    QVERIFY(!absoluteUrl(QString()));
    QVERIFY(!absoluteUrl(QStringLiteral("relative/page.php")));
    QVERIFY(!absoluteUrl(QStringLiteral("http://bad host/")));
}

QTEST_GUILESS_MAIN(TestTornSite)
#include "tst_tornsite.moc"
