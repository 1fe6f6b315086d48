// Background price rounds for watched items with a target, against a loopback market.
#include "core/api/qtnetworksession.h"
#include "core/settings/apikeystore.h"
#include "core/settings/settingsstore.h"
#include "core/state/keyedrequests.h"
#include "core/state/pricealertrounds.h"
#include "core/state/watchlist.h"
#include "support/countingsession.h"
#include "support/fakeclock.h"
#include "support/loopbackserver.h"
#include "support/manualdelays.h"
#include "support/memorycredentialstore.h"
#include "support/recordingservices.h"
#include "support/roundtrip.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace quillmere;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

QByteArray market(qint64 price) {
    return QStringLiteral(R"({"itemmarket":{"listings":[{"price":%1,"amount":1}]}})")
        .arg(price)
        .toUtf8();
}

WatchlistItem watched(qint64 id, std::optional<qint64> target) {
    WatchlistItem item;
    item.id = id;
    item.name = u"Item %1"_s.arg(id);
    item.targetPrice = target;
    return item;
}

struct Rig {
    explicit Rig(const QList<WatchlistItem> &items) {
        keyring.entries.insert(u"apiKey"_s, u"TESTKEY0123456789"_s);
        settings = std::make_unique<SettingsStore>(dir.filePath(u"quillmere.conf"_s));
        settings->setDocument(keys::watchlist, encodeWatchlistItemList(items));
        apiKeys = std::make_unique<ApiKeyStore>(keyring, *settings);
        apiKeys->load();
        config.apiBase = server.baseUrl();
        config.gameSiteBase = QUrl(u"https://game.invalid/"_s);
        watchlist = std::make_unique<Watchlist>(keyed, clock, *settings, *apiKeys, config);
        watchlist->setRequestTimeout(2s);
        watchlist->loadWatchlist();
        rounds = std::make_unique<PriceAlertRounds>(*watchlist, notifier, *settings,
                                                    TornSite(config.gameSiteBase), delays.delay());
        keyReady = QTest::qWaitFor([this] { return !apiKeys->apiKey().isEmpty(); });
    }
    qsizetype requests(qint64 id) const {
        return server.requestsFor(u"v2/market/%1"_s.arg(id)).size();
    }
    qsizetype allRequests() const { return server.requests().size(); }
    // Market requests the watchlist sent, once everything already queued has run.
    qsizetype sentAfterRoundTrip(const QString &pathEnd = {}) {
        if (!sentinelRoundTrip(network, server))
            return -1;
        return pathEnd.isEmpty() ? session.sent.size() : session.sentTo(pathEnd);
    }

    QTemporaryDir dir;
    LoopbackServer server;
    FakeClock clock;
    MemoryCredentialStore keyring;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<ApiKeyStore> apiKeys;
    QtNetworkSession network;
    // Noted the moment they are asked for, so "none went out" needs no wait.
    CountingSession session{network};
    KeyedRequests keyed{session, clock};
    RecordingNotifier notifier;
    AppConfig config;
    ManualDelays delays;
    std::unique_ptr<Watchlist> watchlist;
    std::unique_ptr<PriceAlertRounds> rounds;
    bool keyReady = false;
};

} // namespace

class TestPriceAlertRounds : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onlyWhileATargetIsSet() {
        Rig rig({watched(206, std::nullopt)});
        QVERIFY(rig.keyReady);
        QVERIFY(!rig.rounds->isActive());
        QVERIFY(rig.delays.pending.isEmpty());

        rig.watchlist->setTargetPrice(206, 900'000);
        QVERIFY(rig.rounds->isActive());
        QCOMPARE(rig.delays.waits(), QList<std::chrono::milliseconds>{5min});

        // Cleared before the round was due: the round does nothing.
        rig.watchlist->setTargetPrice(206, std::nullopt);
        QVERIFY(!rig.rounds->isActive());
        QVERIFY(rig.delays.pass(5min));
        QCOMPARE(rig.sentAfterRoundTrip(), 0);
        QVERIFY(rig.delays.pending.isEmpty());
    }

    void oneItemAtATimeTwoSecondsApart() {
        Rig rig({watched(1, 500), watched(2, std::nullopt), watched(3, 700)});
        QVERIFY(rig.keyReady);
        for (qint64 id : {1, 2, 3})
            rig.server.setReply(u"v2/market/%1"_s.arg(id), LoopbackReply::json(market(1000)));
        QSignalSpy itemsChanged(rig.watchlist.get(), &Watchlist::itemsChanged);

        QVERIFY(rig.delays.pass(5min));
        QVERIFY(rig.rounds->isRoundRunning());
        // The next round is already booked, a full interval on.
        QCOMPARE(rig.delays.waits(), QList<std::chrono::milliseconds>{5min});
        QTRY_COMPARE(rig.requests(1), 1);
        QTRY_COMPARE(itemsChanged.size(), 1);
        // Only after the first reply, and only after a pause, the next item with a target.
        QCOMPARE(rig.delays.waits(), (QList<std::chrono::milliseconds>{5min, 2s}));
        QCOMPARE(rig.sentAfterRoundTrip(u"market/3"_s), 0);
        QCOMPARE(rig.requests(3), 0);
        QVERIFY(rig.delays.pass(2s));
        QTRY_COMPARE(rig.requests(3), 1);
        QTRY_VERIFY(!rig.rounds->isRoundRunning());
        // No pause is booked after the last one, and the item without a target was left alone.
        QCOMPARE(rig.delays.waits(), QList<std::chrono::milliseconds>{5min});
        QCOMPARE(rig.requests(2), 0);
        QCOMPARE(rig.watchlist->items().at(2).lowestPrice, 1000);
    }

    void aRoundDueWhileTheLastStillRunsIsSkipped() {
        Rig rig({watched(1, 500), watched(3, 700)});
        QVERIFY(rig.keyReady);
        rig.server.setReply(u"v2/market/1"_s,
                            LoopbackReply::withBehaviour(LoopbackReply::Behaviour::NeverAnswer));
        QVERIFY(rig.delays.pass(5min));
        QTRY_COMPARE(rig.requests(1), 1);
        QVERIFY(rig.delays.pass(5min));
        QCOMPARE(rig.sentAfterRoundTrip(u"market/1"_s), 1);
        QCOMPARE(rig.requests(1), 1);
        QCOMPARE(rig.requests(3), 0);
        QVERIFY(rig.rounds->isRoundRunning());
        // The cadence goes on regardless.
        QCOMPARE(rig.delays.waits(), QList<std::chrono::milliseconds>{5min});
    }

    void aCrossingPostsAnAlertOpeningTheItem() {
        Rig rig({watched(206, 900'000)});
        QVERIFY(rig.keyReady);
        rig.server.setReply(u"v2/market/206"_s, LoopbackReply::json(market(850'000)));
        QVERIFY(rig.delays.pass(5min));
        QTRY_COMPARE(rig.notifier.sent.size(), 1);
        QCOMPARE(rig.notifier.sent.first().title, u"Price Alert: Item 206"_s);
        QCOMPARE(rig.notifier.sent.first().body, u"$850K on the market (target $900K)"_s);
        QCOMPARE(
            rig.notifier.sent.first().page,
            QUrl(u"https://game.invalid/page.php?sid=ItemMarket#/market/view=item&itemID=206"_s));
        QTRY_VERIFY(!rig.rounds->isRoundRunning());
        // The next round finds it still below: no repeat.
        QVERIFY(rig.delays.pass(5min));
        QTRY_COMPARE(rig.requests(206), 2);
        QTRY_VERIFY(!rig.rounds->isRoundRunning());
        QCOMPARE(rig.notifier.sent.size(), 1);
    }

    void marketRequestsWaitAtTheCeiling();
    void tooManyRequestsOnAMarketReplyHoldsBackground();

    void switchingAlertsOffStopsTheRounds() {
        Rig rig({watched(206, 900'000)});
        QVERIFY(rig.keyReady);
        QVERIFY(rig.rounds->isActive());
        rig.settings->setPriceAlerts(false);
        QVERIFY(!rig.rounds->isActive());
        QVERIFY(rig.delays.pass(5min));
        QCOMPARE(rig.sentAfterRoundTrip(), 0);
        rig.settings->setPriceAlerts(true);
        QVERIFY(rig.rounds->isActive());
        QCOMPARE(rig.delays.waits(), QList<std::chrono::milliseconds>{5min});
    }
};

// Market requests carry the key: they count against the game's limit, and wait while the last
// minute already holds most of it, so the player's own requests still have room.
void TestPriceAlertRounds::marketRequestsWaitAtTheCeiling() {
    Rig rig({watched(206, std::nullopt)});
    QVERIFY(rig.keyReady);
    rig.server.setReply(u"v2/market/206"_s, LoopbackReply::json(market(1000)));
    for (int i = 0; i < KeyedRequests::backgroundCeiling; ++i) {
        NetworkRequest filler;
        filler.url = rig.server.url(u"user/?key=other"_s);
        rig.keyed.get(filler, this, [](const NetworkResult &) {});
    }
    QCOMPARE(rig.keyed.lastMinute(), KeyedRequests::backgroundCeiling);
    bool done = false;
    rig.watchlist->fetchPrice(206, [&done] { done = true; });
    QCOMPARE(rig.session.sentTo(u"/v2/market/206"_s), 0);

    // A minute later there is room again.
    rig.clock.advance(61);
    rig.keyed.sendWaiting();
    QCOMPARE(rig.session.sentTo(u"/v2/market/206"_s), 1);
    QTRY_VERIFY(done);
    QCOMPARE(rig.watchlist->items().first().lowestPrice, 1000);
    QCOMPARE(rig.keyed.lastMinute(), 1);
}

// "Too many requests" on one market reply holds back every background request, not only that
// item, until a user reply comes through again.
void TestPriceAlertRounds::tooManyRequestsOnAMarketReplyHoldsBackground() {
    Rig rig({watched(206, std::nullopt), watched(207, std::nullopt)});
    QVERIFY(rig.keyReady);
    rig.server.setReply(u"v2/market/206"_s,
                        LoopbackReply::json(R"({"error":{"code":5,"error":"Too many requests"}})"));
    rig.server.setReply(u"v2/market/207"_s, LoopbackReply::json(market(700)));
    QSignalSpy slowed(&rig.keyed, &KeyedRequests::slowedDown);
    QSignalSpy finished(rig.watchlist.get(), &Watchlist::refreshFinished);
    rig.watchlist->refreshWatchlistPrices();
    QVERIFY(slowed.wait(5000));
    QCOMPARE(rig.keyed.slowDownLevel(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(rig.session.sentTo(u"/v2/market/207"_s), 0);

    rig.keyed.resume();
    QCOMPARE(rig.session.sentTo(u"/v2/market/207"_s), 1);
    QVERIFY(finished.count() > 0 || finished.wait(5000));
    QCOMPARE(rig.watchlist->items().last().lowestPrice, 700);
}

QTEST_GUILESS_MAIN(TestPriceAlertRounds)
#include "tst_pricealertrounds.moc"
