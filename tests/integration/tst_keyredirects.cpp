// Every request that carries the key stays on the configured API server: a redirect elsewhere
// is refused, reported, and the other server never sees the key.
#include "core/state/watchlist.h"
#include "support/appstateharness.h"

#include <QHostAddress>
#include <QTest>

using namespace quillmere;

namespace {

// The redirect keeps path and query, key included, as a hijacked front end would.
LoopbackReply redirectTo(const LoopbackServer &elsewhere, const QString &pathAndQuery) {
    const QString key = QString::fromLatin1(QUrl::toPercentEncoding(AppStateHarness::testKey()));
    return LoopbackReply::redirect(elsewhere.url(pathAndQuery + key).toEncoded());
}

} // namespace

class TestKeyRedirects : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void userRequestReportsTheRefusal() {
        AppStateHarness h;
        LoopbackServer elsewhere(QHostAddress(QStringLiteral("127.0.0.2")), h.server.port());
        QVERIFY(elsewhere.isListening());
        elsewhere.setReply(QStringLiteral("user/"),
                           LoopbackReply::fixture(QStringLiteral("user-combined-okay.json")));
        h.server.setReply(QStringLiteral("user/"),
                          redirectTo(elsewhere, QStringLiteral("user/?selections=basic&key=")));
        AppState &state = h.makeState();

        QVERIFY(h.refresh());
        QCOMPARE(state.errorMsg(),
                 std::optional<QString>(QStringLiteral("Network error: Redirect to another host "
                                                       "refused")));
        QVERIFY(!state.data());
        QCOMPARE(elsewhere.requests().size(), 0);
    }

    void factionRequestIsNotFollowed() {
        AppStateHarness h;
        LoopbackServer elsewhere(QHostAddress(QStringLiteral("127.0.0.2")), h.server.port());
        QVERIFY(elsewhere.isListening());
        elsewhere.setReply(QStringLiteral("faction/"),
                           LoopbackReply::fixture(QStringLiteral("faction-basic.json")));
        h.server.setReply(QStringLiteral("user/"),
                          LoopbackReply::fixture(QStringLiteral("user-combined-okay.json")));
        h.server.setReply(
            QStringLiteral("faction/"),
            redirectTo(elsewhere, QStringLiteral("faction/?selections=basic,chain&key=")));
        AppState &state = h.makeState();

        QVERIFY(h.refresh());
        QVERIFY(state.data());
        QTRY_COMPARE(h.server.requestsFor(QStringLiteral("faction/")).size(), 1);
        QVERIFY(!state.factionData());
        QCOMPARE(elsewhere.requests().size(), 0);
    }

    void marketRequestIsNotFollowed() {
        AppStateHarness h;
        LoopbackServer elsewhere(QHostAddress(QStringLiteral("127.0.0.2")), h.server.port());
        QVERIFY(elsewhere.isListening());
        elsewhere.setReply(
            QStringLiteral("v2/market/206"),
            LoopbackReply::fixture(QStringLiteral("market-v1-itemmarket-bazaar.json")));
        h.server.setReply(
            QStringLiteral("v2/market/206"),
            redirectTo(elsewhere,
                       QStringLiteral("v2/market/206?selections=itemmarket,bazaar&key=")));
        AppState &state = h.makeState();
        QTRY_VERIFY(!h.apiKeys->apiKey().isEmpty());
        // Adding an item fetches its price at once.
        h.parts->watchlist.addToWatchlist(206, QStringLiteral("Xanax"));

        QTRY_VERIFY(state.watchlistItems().value(0).error.has_value());
        QCOMPARE(h.server.requestsFor(QStringLiteral("v2/market/206")).size(), 1);
        QCOMPARE(elsewhere.requests().size(), 0);
        const QList<WatchlistItem> items = state.watchlistItems();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().error, std::optional<QString>(QStringLiteral("Network Error")));
        QCOMPARE(items.first().lowestPrice, 0);
    }
};

QTEST_GUILESS_MAIN(TestKeyRedirects)
#include "tst_keyredirects.moc"
