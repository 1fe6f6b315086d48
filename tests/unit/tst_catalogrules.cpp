/*
 * Tests the rules an item catalogue goes through: decoding a reply, storing it as a cache and
 * reading it back, searching it by name or ID, and deciding when to fetch again. Reply decoding
 * drops bad entries and counts them, while cache decoding rejects the whole file for one. In the
 * table-driven tests a _data slot fills the columns that the slot of the same name fetches. Item
 * lists are mostly compared as short strings, so a failure shows content and order at once.
 */
#include "core/model/catalogitem.h"
#include "core/state/catalogschedule.h"
#include "core/state/catalogsearch.h"
#include "support/fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

using namespace quillmere;
using namespace Qt::Literals::StringLiterals;

namespace {

// Stops the whole run on text that is not a JSON object. A typo in a row would otherwise become an
// empty object, and tests expecting no result would pass for the wrong reason.
QJsonObject parse(const QByteArray &json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        qFatal("bad test JSON: %s", json.constData());
    return document.object();
}

// "id name/type" of each item, in order.
QString describe(const QList<CatalogItem> &items) {
    QStringList parts;
    for (const CatalogItem &item : items)
        parts << u"%1 %2/%3"_s.arg(item.id).arg(item.name, item.type);
    return parts.join(u"; "_s);
}

QString ids(const QList<CatalogItem> &items) {
    QStringList parts;
    for (const CatalogItem &item : items)
        parts << QString::number(item.id);
    return parts.join(u","_s);
}

// In neither alphabetical nor ID order, so a search that returned matches as stored would fail.
// Several names hold "pack", at the start or later, in mixed case.
QList<CatalogItem> sample() {
    return {
        {206, u"Xanax"_s, u"Drug"_s},
        {370, u"Drug Pack"_s, u"Supply Pack"_s},
        {817, u"Six-Pack of Alcohol"_s, u"Supply Pack"_s},
        {617, u"Donator Pack"_s, u"Supply Pack"_s},
        {261, u"Energy Drink"_s, u"Energy Drink"_s},
        {530, u"Can of Munster"_s, u"Energy Drink"_s},
        {1, u"Hammer"_s, u"Melee"_s},
        {2, u"Baseball Bat"_s, u"Melee"_s},
        {20, u"Packing Tape"_s, u"Other"_s},
        {68, u"First Aid Kit"_s, u"Medical"_s},
        {67, u"Morphine"_s, u"Medical"_s},
        {900, u"pack of cards"_s, u"Other"_s},
    };
}

// Fixed and in UTC, so neither the machine's time zone nor its clock changes a result.
const QDateTime noon = QDateTime(QDate(2026, 12, 20), QTime(12, 0), QTimeZone::utc());

} // namespace

class TestCatalogRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decodesTheReplysItemsById() {
        const auto items = decodeCatalogReply(parse(loadFixture(u"torn-items.json"_s)));
        QVERIFY(items);
        QCOMPARE(items->size(), 14);
        // Keys are text ("1", "180", "2", ...) but the list runs by number.
        QCOMPARE(describe(items->mid(0, 3)),
                 u"1 Hammer/Melee; 2 Baseball Bat/Melee; 67 Morphine/Medical"_s);
        QCOMPARE(items->at(6), (CatalogItem{206, u"Xanax"_s, u"Drug"_s}));
    }

    void decodeSkipsEntriesOfTheWrongShape_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("skipped");
        const QByteArray good = R"("206":{"name":"Xanax","type":"Drug"})";
        // Puts each odd entry next to a good one, because a reply with no usable entry decodes to
        // nothing and would leave no kept list to compare.
        const auto with = [&](const QByteArray &other) {
            return R"({"items":{)" + good + "," + other + "}}";
        };
        // A missing or null type is allowed and becomes empty text, so Hammer is kept as "1
        // Hammer/" and nothing counts as skipped.
        QTest::newRow("no type") << with(R"("1":{"name":"Hammer"})")
                                 << u"1 Hammer/; 206 Xanax/Drug"_s << 0;
        QTest::newRow("null type")
            << with(R"("1":{"name":"Hammer","type":null})") << u"1 Hammer/; 206 Xanax/Drug"_s << 0;
        QTest::newRow("name a number")
            << with(R"("1":{"name":5,"type":"Melee"})") << u"206 Xanax/Drug"_s << 1;
        QTest::newRow("name missing")
            << with(R"("1":{"type":"Melee"})") << u"206 Xanax/Drug"_s << 1;
        QTest::newRow("name blank")
            << with(R"("1":{"name":"  ","type":"Melee"})") << u"206 Xanax/Drug"_s << 1;
        QTest::newRow("type an object")
            << with(R"("1":{"name":"Hammer","type":{}})") << u"206 Xanax/Drug"_s << 1;
        QTest::newRow("entry an array") << with(R"("1":["Hammer"])") << u"206 Xanax/Drug"_s << 1;
        QTest::newRow("key not a number")
            << with(R"("abc":{"name":"Hammer"})") << u"206 Xanax/Drug"_s << 1;
        QTest::newRow("negative key")
            << with(R"("-1":{"name":"Hammer"})") << u"206 Xanax/Drug"_s << 1;
        QTest::newRow("zero key") << with(R"("0":{"name":"Hammer"})") << u"206 Xanax/Drug"_s << 1;
        // "01" has the numeric value 1, yet a key with a leading zero is refused.
        QTest::newRow("padded key")
            << with(R"("01":{"name":"Hammer"})") << u"206 Xanax/Drug"_s << 1;
        // Twenty digits do not fit in a 64-bit integer; the entry must be skipped, not kept under
        // a wrapped ID.
        QTest::newRow("huge key") << with(R"("99999999999999999999":{"name":"Hammer"})")
                                  << u"206 Xanax/Drug"_s << 1;
        QTest::newRow("name too long")
            << with(R"("1":{"name":")" + QByteArray(longestCatalogName + 1, 'a') + R"("})")
            << u"206 Xanax/Drug"_s << 1;
        QTest::newRow("type too long") << with(R"("1":{"name":"Hammer","type":")" +
                                               QByteArray(longestCatalogType + 1, 'a') + R"("})")
                                       << u"206 Xanax/Drug"_s << 1;
    }

    void decodeSkipsEntriesOfTheWrongShape() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, kept);
        QFETCH(int, skipped);
        // Starts at -1 so that rows expecting 0 prove the decoder writes the count even when it
        // skips nothing.
        qsizetype left = -1;
        const auto items = decodeCatalogReply(parse(reply), &left);
        QVERIFY(items);
        QCOMPARE(describe(*items), kept);
        QCOMPARE(left, skipped);
    }

    void aReplyWithNoUsableEntryIsNoCatalogue_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("no items") << QByteArray(R"({"other":{}})");
        QTest::newRow("items an array") << QByteArray(R"({"items":[{"name":"Hammer"}]})");
        QTest::newRow("items empty") << QByteArray(R"({"items":{}})");
        // One key is no number and the other entry's name is one; with both dropped the result is
        // an empty optional, not an empty list.
        QTest::newRow("only bad entries")
            << QByteArray(R"({"items":{"x":{"name":"Hammer"},"2":{"name":7}}})");
        QTest::newRow("an error reply")
            << QByteArray(R"({"error":{"code":2,"error":"Incorrect key"}})");
    }

    void aReplyWithNoUsableEntryIsNoCatalogue() {
        QFETCH(QByteArray, reply);
        QVERIFY(!decodeCatalogReply(parse(reply)));
    }

    void aHugeReplyIsCutAtTheBound() {
        QJsonObject entries;
        // Entries past the bound go into the same count as malformed ones, so five too many must
        // leave that count at 5. The missing type is no reason to skip them.
        for (qsizetype id = 1; id <= mostCatalogItems + 5; ++id)
            entries.insert(QString::number(id), QJsonObject{{u"name"_s, u"Item"_s}});
        qsizetype left = 0;
        const auto items = decodeCatalogReply(QJsonObject{{u"items"_s, entries}}, &left);
        QVERIFY(items);
        QCOMPARE(items->size(), mostCatalogItems);
        QCOMPARE(left, 5);
    }

    void theCacheKeepsIdsNamesAndTypesOnly() {
        // With 206 before 1, the comparison below also shows that the cache keeps the order it was
        // given, where reply decoding sorts by ID. The empty type must survive too.
        const CatalogCache cache{noon, {{206, u"Xanax"_s, u"Drug"_s}, {1, u"Hammer"_s, QString()}}};
        const QByteArray bytes = encodeCatalogCache(cache);
        const auto back = decodeCatalogCache(bytes);
        QVERIFY(back);
        QCOMPARE(back->fetchedAt, noon);
        QCOMPARE(back->items, cache.items);
        // Nothing else of the reply (descriptions, prices, image addresses) is stored.
        const QJsonObject stored = parse(bytes);
        // keys() returns the names sorted, so the order in which the encoder wrote them does not
        // matter.
        QCOMPARE(stored.keys(), (QStringList{u"fetchedAt"_s, u"format"_s, u"items"_s}));
        const QJsonObject first = stored.value(u"items"_s).toArray().at(0).toObject();
        QCOMPARE(first.keys(), (QStringList{u"id"_s, u"name"_s, u"type"_s}));
    }

    void aGarbledCacheReadsAsNone_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray items = R"("items":[{"id":206,"name":"Xanax","type":"Drug"}])";
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("cut short")
            << QByteArray(R"({"format":1,"fetchedAt":1766232000,"items":[{"id":2)");
        QTest::newRow("not an object") << QByteArray("[1,2,3]");
        QTest::newRow("another format") << R"({"format":2,"fetchedAt":1766232000,)" + items + "}";
        QTest::newRow("no time") << R"({"format":1,)" + items + "}";
        QTest::newRow("time as text") << R"({"format":1,"fetchedAt":"1766232000",)" + items + "}";
        QTest::newRow("no items") << QByteArray(
            R"({"format":1,"fetchedAt":1766232000,"items":[]})");
        QTest::newRow("an id as text") << QByteArray(
            R"({"format":1,"fetchedAt":1766232000,"items":[{"id":"206","name":"Xanax"}]})");
        // In a reply the nameless entry would be skipped and 206 kept; here it costs the whole
        // cache.
        QTest::newRow("one bad entry among good ones") << QByteArray(
            R"({"format":1,"fetchedAt":1766232000,"items":[{"id":206,"name":"Xanax"},{"id":1}]})");
        QTest::newRow("a type not text") << QByteArray(
            R"({"format":1,"fetchedAt":1766232000,"items":[{"id":206,"name":"Xanax","type":3}]})");
    }

    void aGarbledCacheReadsAsNone() {
        QFETCH(QByteArray, bytes);
        QVERIFY(!decodeCatalogCache(bytes));
    }

    // The "pack" row shows the ranking: "pack of cards" (900) and "Packing Tape" (20) start with
    // it, the space sorting before the "i"; Donator Pack (617), Drug Pack (370) and Six-Pack of
    // Alcohol (817) merely hold it and follow.
    void search_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");
        QTest::newRow("nothing typed") << u""_s << u""_s;
        QTest::newRow("only spaces") << u"   "_s << u""_s;
        QTest::newRow("case ignored") << u"XAN"_s << u"206"_s;
        QTest::newRow("inside a name") << u"aid"_s << u"68"_s;
        QTest::newRow("spaces around ignored") << u"  munster "_s << u"530"_s;
        // Starting with the text first, then holding it; each group alphabetical, ignoring case.
        QTest::newRow("starts before holds") << u"pack"_s << u"900,20,617,370,817"_s;
        // Digits match an ID only in full: "2" finds item 2 but not 20, 206 or 261. No sample name
        // holds a 2, so nothing follows.
        QTest::newRow("an ID first, then names holding it") << u"2"_s << u"2"_s;
        QTest::newRow("exact ID only, not a prefix of one") << u"20"_s << u"20"_s;
        QTest::newRow("ID nobody has") << u"9999"_s << u""_s;
        QTest::newRow("no match") << u"sword"_s << u""_s;
        QTest::newRow("a space inside counts") << u"k of"_s << u"900,817"_s;
    }

    void search() {
        QFETCH(QString, typed);
        QFETCH(QString, found);
        QCOMPARE(ids(searchCatalog(sample(), typed)), found);
    }

    void searchGivesAtMostEight() {
        QList<CatalogItem> many;
        // Names run against the IDs: item 1 is "Box 29" and item 30 is "Box 00", so alphabetical
        // order differs from insertion order. Padding to two digits makes text order agree with
        // number order.
        for (int i = 1; i <= 30; ++i)
            many.append({i, u"Box %1"_s.arg(30 - i, 2, 10, QLatin1Char('0')), u"Other"_s});
        // Holds "box" without starting with it, so it ranks behind the other thirty and is cut
        // off.
        many.append({206, u"Xanax Box"_s, u"Drug"_s});
        const QList<CatalogItem> found = searchCatalog(many, u"box");
        QCOMPARE(found.size(), mostCatalogMatches);
        // The eight first in the alphabet of those starting with it: "Box 00" (ID 30) onward.
        QCOMPARE(ids(found), u"30,29,28,27,26,25,24,23"_s);
        // An ID match keeps its place at the top even when names fill the list: item 1 is
        // "Box 29", which does not hold "1"; "Box 01", "Box 10" and on do.
        QCOMPARE(ids(searchCatalog(many, u"1")), u"1,29,20,19,18,17,16,15"_s);
    }

    void searchOrderIsStableForEqualNames() {
        // The names are equal when case is ignored, so the lower ID goes first, although 9 was
        // given before 3.
        const QList<CatalogItem> twins{{9, u"Pen"_s, QString()}, {3, u"pen"_s, QString()}};
        QCOMPARE(ids(searchCatalog(twins, u"pen")), u"3,9"_s);
    }

    void fetchDue_data() {
        QTest::addColumn<QDateTime>("fetchedAt");
        QTest::addColumn<QDateTime>("failedAt");
        QTest::addColumn<bool>("due");
        const QDateTime none;
        QTest::newRow("never fetched") << none << none << true;
        QTest::newRow("fetched an hour ago") << noon.addSecs(-3600) << none << false;
        // The day limit is inclusive: an age of 86399 seconds is still fresh, 86400 is due.
        QTest::newRow("just under a day") << noon.addSecs(-24 * 3600 + 1) << none << false;
        QTest::newRow("a day ago") << noon.addSecs(-24 * 3600) << none << true;
        // A fetch time ahead of now counts as stale; taken as fresh, it would put off the next
        // fetch until a day past that time.
        QTest::newRow("fetched in the future") << noon.addSecs(60) << none << true;
        // After a failure the next try has to wait: 60 seconds is too soon, 300 is enough.
        QTest::newRow("failed a minute ago") << none << noon.addSecs(-60) << false;
        QTest::newRow("failed five minutes ago") << none << noon.addSecs(-300) << true;
        // A recent failure holds back even a stale catalogue, so a failed fetch is not repeated at
        // once.
        QTest::newRow("stale and failed just now") << noon.addDays(-2) << noon << false;
        QTest::newRow("failure in the future") << none << noon.addSecs(120) << true;
        // Once the wait after a failure is over, the age of the data decides, here one minute.
        QTest::newRow("fresh despite an old failure")
            << noon.addSecs(-60) << noon.addDays(-1) << false;
    }

    void fetchDue() {
        QFETCH(QDateTime, fetchedAt);
        QFETCH(QDateTime, failedAt);
        QFETCH(bool, due);
        QCOMPARE(catalogFetchDue(fetchedAt, failedAt, noon), due);
    }
};

QTEST_GUILESS_MAIN(TestCatalogRules)
#include "tst_catalogrules.moc"
