#include "core/model/watchlistitem.h"
#include "core/state/pricealert.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <optional>

using namespace quillmere;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(std::optional<qint64>)

class TestPriceAlert : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decision_data() {
        QTest::addColumn<std::optional<qint64>>("target");
        QTest::addColumn<bool>("fired");
        QTest::addColumn<qint64>("price");
        QTest::addColumn<bool>("notify");
        QTest::addColumn<bool>("firedAfter");
        const std::optional<qint64> none;
        const std::optional<qint64> target(900'000);
        QTest::newRow("no target") << none << false << qint64(100) << false << false;
        QTest::newRow("above the target") << target << false << qint64(950'000) << false << false;
        QTest::newRow("crosses below") << target << false << qint64(850'000) << true << true;
        QTest::newRow("exactly at the target")
            << target << false << qint64(900'000) << true << true;
        QTest::newRow("stays below") << target << true << qint64(800'000) << false << true;
        QTest::newRow("rises above, re-arms")
            << target << true << qint64(900'001) << false << false;
        // No price (no listings come through as an error, not as 0) changes nothing.
        QTest::newRow("no price, armed") << target << false << qint64(0) << false << false;
        QTest::newRow("no price, fired") << target << true << qint64(0) << false << true;
    }

    void decision() {
        QFETCH(std::optional<qint64>, target);
        QFETCH(bool, fired);
        QFETCH(qint64, price);
        QFETCH(bool, notify);
        QFETCH(bool, firedAfter);
        const PriceAlertDecision decision = decidePriceAlert(target, fired, price);
        QCOMPARE(decision.notify, notify);
        QCOMPARE(decision.fired, firedAfter);
    }

    void texts() {
        WatchlistItem item;
        item.id = 206;
        item.name = u"Xanax"_s;
        item.lowestPrice = 850'000;
        item.targetPrice = 900'000;
        QCOMPARE(priceAlertTitle(item), u"Price Alert: Xanax"_s);
        QCOMPARE(priceAlertBody(item), u"$850K on the market (target $900K)"_s);
        item.lowestPrice = 1'250'000;
        item.targetPrice = 2'000'000;
        QCOMPARE(priceAlertBody(item), u"$1.2M on the market (target $2.0M)"_s);
    }

    void listsWithoutTargetsStillLoad() {
        const QByteArray stored =
            R"([{"id":206,"name":"Xanax","lowestPrice":850000,"lowestPriceQuantity":2,)"
            R"("secondLowestPrice":900000,"lastUpdated":756000000}])";
        const auto items = decodeWatchlistItemList(stored);
        QVERIFY(items);
        QCOMPARE(items->size(), 1);
        QVERIFY(!items->first().targetPrice);
        QVERIFY(!items->first().alertFired);
        // And an item without a target is written exactly as before.
        const QJsonObject written = toJson(items->first());
        QVERIFY(!written.contains(u"targetPrice"_s));
        QVERIFY(!written.contains(u"alertFired"_s));
    }

    void targetRoundTrips() {
        WatchlistItem item;
        item.id = 206;
        item.name = u"Xanax"_s;
        item.targetPrice = 900'000;
        item.alertFired = true;
        const auto back = decodeWatchlistItemList(encodeWatchlistItemList({item}));
        QVERIFY(back);
        QCOMPARE(back->first(), item);
    }

    void unusableTargetsAreDroppedNotTheList_data() {
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("text") << QByteArray(R"("900k")");
        QTest::newRow("fraction") << QByteArray("900.5");
        QTest::newRow("zero") << QByteArray("0");
        QTest::newRow("negative") << QByteArray("-5");
        QTest::newRow("null") << QByteArray("null");
    }

    void unusableTargetsAreDroppedNotTheList() {
        QFETCH(QByteArray, target);
        const QByteArray stored = R"([{"id":206,"name":"Xanax","targetPrice":)" + target +
                                  R"(},{"id":367,"name":"FHC","targetPrice":5}])";
        const auto items = decodeWatchlistItemList(stored);
        QVERIFY(items);
        QCOMPARE(items->size(), 2);
        QVERIFY(!items->at(0).targetPrice);
        QCOMPARE(items->at(1).targetPrice, 5);
    }
};

QTEST_GUILESS_MAIN(TestPriceAlert)
#include "tst_pricealert.moc"
