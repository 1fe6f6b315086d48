// A watched item's price falls to its target on a loopback market: the state object, the real
// D-Bus notifier and a recording notification server must show exactly one alert, and a click
// on it must open the item's market page.
#include "core/state/watchlist.h"
#include "platformsupport/notificationchain.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace quillmere;
using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray market(qint64 price) {
    return QStringLiteral(R"({"itemmarket":{"listings":[{"price":%1,"amount":4}]},)"
                          R"("bazaar":[{"cost":%2,"quantity":1}]})")
        .arg(price)
        .arg(price + 25'000)
        .toUtf8();
}

} // namespace

class TestPriceAlertEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aPriceAtTheTargetRaisesOneAlertThatOpensTheItem() {
        NotificationChain chain;
        chain.server.enqueueReply(u"v2/market/206"_s, LoopbackReply::json(market(950'000)));
        chain.server.enqueueReply(u"v2/market/206"_s, LoopbackReply::json(market(850'000)));
        chain.server.setReply(u"v2/market/206"_s, LoopbackReply::json(market(840'000)));
        chain.settings.setDocument(keys::watchlist,
                                   R"([{"id":206,"name":"Xanax","lowestPrice":0,)"
                                   R"("lowestPriceQuantity":0,"secondLowestPrice":0,)"
                                   R"("targetPrice":900000}])");
        QString error;
        QVERIFY2(chain.start(&error), qPrintable(error));
        const AppState &state = *chain.state;
        Watchlist &watchlist = chain.parts->watchlist;

        QTRY_VERIFY(state.hasApiKey());
        QSignalSpy finished(&watchlist, &Watchlist::refreshFinished);
        const auto refresh = [&] {
            watchlist.refreshWatchlistPrices();
            return finished.wait(5000);
        };

        // Above the target: nothing.
        QVERIFY(refresh());
        QCOMPARE(state.watchlistItems().first().lowestPrice, 950'000);
        // At or below: one alert.
        QVERIFY(refresh());
        QTRY_COMPARE(chain.notifyCalls().size(), 1);
        // Still below: none more.
        QVERIFY(refresh());
        QCOMPARE(state.watchlistItems().first().lowestPrice, 840'000);
        // One more round trip through the server and the bus: whatever the poll before it
        // queued has been sent by then.
        QVERIFY(refresh());
        const auto calls = chain.notifyCalls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].at(0).toString(), u"Quillmere"_s);
        QCOMPARE(calls[0].at(3).toString(), u"Price Alert: Xanax"_s);
        QCOMPARE(calls[0].at(4).toString(), u"$850K on the market (target $900K)"_s);
        QVERIFY(calls[0].at(5).toStringList().contains(u"default"_s));
        QCOMPARE(calls[0].at(6).toMap().value(u"category"_s).toString(),
                 u"x-quillmere.priceAlert"_s);
        QVERIFY(!chain.lines.contains(u"Notification error"_s));

        // The mock numbers notifications from 1.
        QVERIFY(chain.bus.emitServerSignal(u"ActionInvoked"_s, u"us"_s, {uint(1), u"default"_s}));
        QTRY_COMPARE(
            chain.opener.opened,
            QList<QUrl>{QUrl(
                u"https://game.invalid/page.php?sid=ItemMarket#/market/view=item&itemID=206"_s)});
    }

    void aNotificationsOwnPageIsKeptApartAndForgottenWhenClosed() {
        DBusSandbox bus;
        QString error;
        QVERIFY2(bus.start(&error), qPrintable(error));
        QVERIFY2(bus.startNotificationServer(u"actions body"_s, &error), qPrintable(error));
        QTemporaryDir dir;
        FakeClock clock;
        CapturingUrlOpener opener;
        DBusNotifier notifier(
            bus.connection(), opener, clock, TornSite(QUrl(u"https://game.invalid/"_s)),
            dir.filePath(u"state"_s), [](const QString &) {}, [](const QString &) {});
        const QUrl itemPage(
            u"https://game.invalid/page.php?sid=ItemMarket#/market/view=item&itemID=367"_s);
        notifier.sendOpening(u"Price Alert: FHC"_s, u"$9.0M on the market (target $9.5M)"_s,
                             NotificationType::priceAlert, itemPage);
        notifier.send(u"Price Alert"_s, u"Without a page"_s, NotificationType::priceAlert);
        notifier.sendOpening(u"Price Alert: Xanax"_s, u"$850K on the market (target $900K)"_s,
                             NotificationType::priceAlert, QUrl(u"https://game.invalid/x"_s));
        QTRY_COMPARE(bus.methodCalls(u"Notify"_s).size(), 3);
        // Let the answers to all three arrive before clicking.
        bool settled = false;
        notifier.requestPermission([&] { settled = true; });
        QTRY_VERIFY(settled);

        QVERIFY(bus.emitServerSignal(u"ActionInvoked"_s, u"us"_s, {uint(1), u"default"_s}));
        QTRY_COMPARE(opener.opened.size(), 1);
        QVERIFY(bus.emitServerSignal(u"ActionInvoked"_s, u"us"_s, {uint(2), u"default"_s}));
        QTRY_COMPARE(opener.opened.size(), 2);
        QCOMPARE(opener.opened,
                 (QList<QUrl>{itemPage, QUrl(u"https://game.invalid/page.php?sid=ItemMarket"_s)}));

        // Closed, the third one opens nothing any more.
        QVERIFY(bus.emitServerSignal(u"NotificationClosed"_s, u"uu"_s, {uint(3), uint(2)}));
        QVERIFY(bus.emitServerSignal(u"ActionInvoked"_s, u"us"_s, {uint(3), u"default"_s}));
        QVERIFY(bus.emitServerSignal(u"ActionInvoked"_s, u"us"_s, {uint(1), u"default"_s}));
        QTRY_COMPARE(opener.opened.size(), 3);
        QCOMPARE(opener.opened.last(), itemPage);
    }
};

QTEST_GUILESS_MAIN(TestPriceAlertEndToEnd)
#include "tst_pricealert_e2e.moc"
