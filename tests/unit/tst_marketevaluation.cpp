#include "core/state/marketevaluation.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTest>

using namespace quillmere;
using Kind = MarketEvaluation::Kind;

Q_DECLARE_METATYPE(quillmere::MarketEvaluation::Kind)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

QJsonObject parse(const QByteArray &json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        qFatal("bad test JSON: %s", qPrintable(error.errorString()));
    return doc.object();
}

// "price x amount" of each listing, in order.
QString describe(const QList<MarketListing> &listings) {
    QStringList parts;
    for (const auto &l : listings)
        parts << QStringLiteral("%1x%2").arg(l.price).arg(l.amount);
    return parts.join(QLatin1Char(','));
}

QByteArray fixture(const char *name) {
    QFile file(QStringLiteral(QUILLMERE_TEST_DATA "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

} // namespace

class TestMarketEvaluation final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void evaluate_data();
    void evaluate();
    void stableAcrossManyEqualPrices();
};

void TestMarketEvaluation::evaluate_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<std::optional<QString>>("apiError");
    QTest::addColumn<qint64>("lowest");
    QTest::addColumn<qint64>("quantity");
    QTest::addColumn<qint64>("second");
    QTest::addColumn<QString>("listings");

    const std::optional<QString> noError;

    QTest::newRow("item market wins a tie with the bazaar")
        << QByteArray(R"({"itemmarket":{"listings":[{"price":120,"amount":3},)"
                      R"({"price":100,"amount":2}]},"bazaar":[{"cost":100,"quantity":7}]})")
        << Kind::prices << noError << qint64(100) << qint64(2) << qint64(100)
        << QStringLiteral("100x2,100x7,120x3");
    QTest::newRow("item market object without listings, bazaar without quantity")
        << QByteArray(R"({"itemmarket":{"item":{"id":1}},"bazaar":[{"cost":50}]})") << Kind::prices
        << noError << qint64(50) << qint64(1) << qint64(0) << QStringLiteral("50x1");
    QTest::newRow("older item market array")
        << QByteArray(R"({"itemmarket":[{"cost":300,"quantity":4},{"cost":250,"quantity":1}]})")
        << Kind::prices << noError << qint64(250) << qint64(1) << qint64(300)
        << QStringLiteral("250x1,300x4");
    QTest::newRow("older array is read with cost and quantity only")
        << QByteArray(R"({"itemmarket":[{"price":10,"amount":2},{"cost":20,"amount":5}]})")
        << Kind::prices << noError << qint64(20) << qint64(1) << qint64(0)
        << QStringLiteral("20x1");
    QTest::newRow("current listings are read with price and amount only")
        << QByteArray(R"({"itemmarket":{"listings":[{"cost":5,"quantity":2}]}})")
        << Kind::noListings << noError << qint64(0) << qint64(0) << qint64(0) << QString();
    QTest::newRow("bazaar is read with cost and quantity only")
        << QByteArray(R"({"bazaar":[{"price":5,"amount":2},{"cost":8,"quantity":3}]})")
        << Kind::prices << noError << qint64(8) << qint64(3) << qint64(0) << QStringLiteral("8x3");
    QTest::newRow("prices as strings or fractions are skipped, 100.0 counts")
        << QByteArray(R"({"itemmarket":{"listings":[{"price":"90","amount":1},)"
                      R"({"price":100.5,"amount":1},{"price":100.0,"amount":2},)"
                      R"({"price":null,"amount":1},{"amount":4}]}})")
        << Kind::prices << noError << qint64(100) << qint64(2) << qint64(0)
        << QStringLiteral("100x2");
    QTest::newRow("unusable amounts count as one")
        << QByteArray(R"({"itemmarket":{"listings":[{"price":30,"amount":2.5},)"
                      R"({"price":10,"amount":"3"},{"price":20,"amount":null},)"
                      R"({"price":40,"amount":6.0}]}})")
        << Kind::prices << noError << qint64(10) << qint64(1) << qint64(20)
        << QStringLiteral("10x1,20x1,30x1,40x6");
    QTest::newRow("price outside 64 bits is skipped")
        << QByteArray(R"({"bazaar":[{"cost":1e19,"quantity":1},{"cost":7,"quantity":1}]})")
        << Kind::prices << noError << qint64(7) << qint64(1) << qint64(0) << QStringLiteral("7x1");
    QTest::newRow("API error outranks listings")
        << QByteArray(R"({"error":{"code":2,"error":"Incorrect key"},)"
                      R"("itemmarket":{"listings":[{"price":5,"amount":1}]}})")
        << Kind::apiError << std::optional(QStringLiteral("Incorrect key")) << qint64(0)
        << qint64(0) << qint64(0) << QString();
    QTest::newRow("empty API error message is still an error")
        << QByteArray(R"({"error":{"code":0,"error":""},"bazaar":[{"cost":5}]})") << Kind::apiError
        << std::optional(QString()) << qint64(0) << qint64(0) << qint64(0) << QString();
    QTest::newRow("error as a plain string is ignored")
        << QByteArray(R"({"error":"boom","bazaar":[{"cost":5,"quantity":2}]})") << Kind::prices
        << noError << qint64(5) << qint64(2) << qint64(0) << QStringLiteral("5x2");
    QTest::newRow("error object without a message text is ignored")
        << QByteArray(R"({"error":{"code":5,"error":42},"bazaar":[{"cost":5,"quantity":2}]})")
        << Kind::prices << noError << qint64(5) << qint64(2) << qint64(0) << QStringLiteral("5x2");
    QTest::newRow("neither source") << QByteArray(R"({"item":{"id":206}})") << Kind::noListings
                                    << noError << qint64(0) << qint64(0) << qint64(0) << QString();
    QTest::newRow("empty lists arrive as null")
        << QByteArray(R"({"itemmarket":null,"bazaar":null})") << Kind::noListings << noError
        << qint64(0) << qint64(0) << qint64(0) << QString();
    QTest::newRow("empty arrays") << QByteArray(R"({"itemmarket":{"listings":[]},"bazaar":[]})")
                                  << Kind::noListings << noError << qint64(0) << qint64(0)
                                  << qint64(0) << QString();
    QTest::newRow("a listings array holding a non-object is ignored whole")
        << QByteArray(R"({"itemmarket":{"listings":[{"price":9,"amount":1},"x"]},)"
                      R"("bazaar":[{"cost":12,"quantity":3}]})")
        << Kind::prices << noError << qint64(12) << qint64(3) << qint64(0)
        << QStringLiteral("12x3");
    QTest::newRow("a bazaar array holding a non-object is ignored whole")
        << QByteArray(R"({"itemmarket":[{"cost":40,"quantity":1}],)"
                      R"("bazaar":[{"cost":5,"quantity":1},7]})")
        << Kind::prices << noError << qint64(40) << qint64(1) << qint64(0)
        << QStringLiteral("40x1");
    QTest::newRow("an older array holding null is ignored whole")
        << QByteArray(R"({"itemmarket":[{"cost":5,"quantity":1},null]})") << Kind::noListings
        << noError << qint64(0) << qint64(0) << qint64(0) << QString();
    QTest::newRow("bazaar as an object is ignored")
        << QByteArray(R"({"bazaar":{"1":{"cost":5,"quantity":1}}})") << Kind::noListings << noError
        << qint64(0) << qint64(0) << qint64(0) << QString();

    QTest::newRow("fixture: v1 item market and bazaar")
        << fixture("market-v1-itemmarket-bazaar.json") << Kind::prices << noError << qint64(265)
        << qint64(12) << qint64(290) << QStringLiteral("265x12,290x11");
    QTest::newRow("fixture: v2 item market, one listing")
        << fixture("market-v2-itemmarket-partial.json") << Kind::prices << noError
        << qint64(4499000) << qint64(2) << qint64(0) << QStringLiteral("4499000x2");
}

void TestMarketEvaluation::evaluate() {
    QFETCH(QByteArray, json);
    QFETCH(Kind, kind);
    QFETCH(std::optional<QString>, apiError);
    QFETCH(qint64, lowest);
    QFETCH(qint64, quantity);
    QFETCH(qint64, second);
    QFETCH(QString, listings);

    const MarketEvaluation result = evaluateMarketReply(parse(json));
    QCOMPARE(result.kind, kind);
    QCOMPARE(result.apiError, apiError);
    QCOMPARE(result.lowestPrice, lowest);
    QCOMPARE(result.lowestPriceQuantity, quantity);
    QCOMPARE(result.secondLowestPrice, second);
    QCOMPARE(describe(result.listings), listings);
    QCOMPARE(result.listingCount, qint64(result.listings.size()));
}

// Small inputs are sorted stably even by an unstable sort, so use enough listings to tell.
void TestMarketEvaluation::stableAcrossManyEqualPrices() {
    QByteArray json = R"({"itemmarket":{"listings":[)";
    QStringList expected[3];
    constexpr int count = 60;
    for (int i = 0; i < count; ++i) {
        const int price = 300 - (i % 3) * 100; // 300, 200, 100, 300, ...
        json += QStringLiteral(R"(%1{"price":%2,"amount":%3})")
                    .arg(i ? QStringLiteral(",") : QString())
                    .arg(price)
                    .arg(i + 1)
                    .toLatin1();
        expected[price / 100 - 1] << QStringLiteral("%1x%2").arg(price).arg(i + 1);
    }
    json += R"(]},"bazaar":[{"cost":100,"quantity":999},{"cost":200,"quantity":998}]})";
    expected[0] << QStringLiteral("100x999");
    expected[1] << QStringLiteral("200x998");

    const MarketEvaluation result = evaluateMarketReply(parse(json));
    QCOMPARE(result.listingCount, qint64(count + 2));
    QCOMPARE(describe(result.listings),
             (expected[0] + expected[1] + expected[2]).join(QLatin1Char(',')));
    QCOMPARE(result.lowestPriceQuantity, qint64(3));
    QCOMPARE(result.secondLowestPrice, qint64(100));
}

QTEST_GUILESS_MAIN(TestMarketEvaluation)
#include "tst_marketevaluation.moc"
